#include "fuzz_conversion.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine.h"
#include "logger.h"
#include "rbf_builder.h"
#include "support_files.h"

namespace {

// Memory-backed when the system has it: every run writes and removes the
// support files, which costs more on a disk-backed directory.
std::string make_work_dir() {
  for (const std::filesystem::path& base : {std::filesystem::path("/dev/shm"), std::filesystem::temp_directory_path()}) {
    std::string pattern = (base / "quorix-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data())) return pattern;
  }
  std::abort();
}

const std::string& work_dir() {
  static const std::string dir = make_work_dir();
  // The directory goes with the process, so long fuzzing leaves nothing behind.
  static const bool removed_at_exit = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }) == 0;
  (void)removed_at_exit;
  return dir;
}

uint16_t get_u16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

// Recomputes the stored CRC of a section whose offset and size lie inside the file.
void fix_hash(std::vector<uint8_t>& file, size_t offset_field, size_t size_field, size_t hash_field) {
  const size_t offset = get_u16(file, offset_field);
  const size_t size = get_u16(file, size_field);
  if (offset > file.size() || size > file.size() - offset) return;
  fixture::put_u32(file, hash_field, fixture::crc32(file.data() + offset, size));
}

int error_lines = 0;

// Formats every message, so a bad argument shows under the sanitizers, and
// counts the errors.
void checking_sink(log_event* event) {
  va_list args;
  va_copy(args, event->args);
  char message[4096];
  std::vsnprintf(message, sizeof message, event->format, args);
  va_end(args);
  if (event->level >= LOG_LEVEL_ERROR) ++error_lines;
}

void install_sink_once() {
  static const bool installed = log_add_sink(checking_sink, nullptr, LOG_LEVEL_TRACE) == 0;
  if (!installed) std::abort();
}

// Stops the fuzzer on a run that did not end cleanly.
void require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz_conversion: %s\n", what);
  std::abort();
}

}  // namespace

int fuzz_one_conversion(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  install_sink_once();
  const uint8_t mode = data[0];
  std::vector<uint8_t> file(data + 1, data + size);
  if ((mode & fuzz_mode::fix_hashes) && file.size() >= fixture::header_size) {
    fix_hash(file, 22, 24, 26);
    fix_hash(file, 32, 34, 36);
  }
  const std::string& dir = work_dir();
  const std::string source = dir + "/input.rbf";
  fixture::write_file(source, file);

  // A run moves into its support directory; the fuzzer's relative corpus and
  // artifact paths need the caller's directory back afterwards.
  const std::filesystem::path caller_dir = std::filesystem::current_path();
  rbf_context* context = engine_create(dir.c_str());
  if (!context) return 0;
  engine_set_source(context, source.c_str());
  // A PDF costs many times a TXT report, so only the inputs that ask for it
  // render one; the rest still pass every check and handler.
  if (mode & fuzz_mode::pdf) engine_set_pdf_output(context, (dir + "/report.pdf").c_str());
  engine_set_txt_output(context, (dir + "/report.txt").c_str());
  engine_set_language(context, (mode & fuzz_mode::russian) ? 1 : 0);
  error_lines = 0;
  const int status = engine_run(context);
  engine_destroy(context);
  std::filesystem::current_path(caller_dir);

  require(status == 0 || status == -1, "status other than 0 or -1");
  require(status == 0 || error_lines > 0, "failed run without an ERROR line");
  for (const support_file& support : support_files)
    require(!std::filesystem::exists(dir + "/" + support.name), "support file left behind");
  return 0;
}

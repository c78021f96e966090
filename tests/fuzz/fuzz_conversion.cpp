#include "fuzz_conversion.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine.h"
#include "rbf_builder.h"

namespace {

const std::string& work_dir() {
  static const std::string dir = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quorix-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
  }();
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

}  // namespace

int fuzz_one_conversion(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::vector<uint8_t> file(data + 1, data + size);
  if ((mode & 1) && file.size() >= fixture::header_size) {
    fix_hash(file, 22, 24, 26);
    fix_hash(file, 32, 34, 36);
  }
  const std::string& dir = work_dir();
  const std::string source = dir + "/input.rbf";
  fixture::write_file(source, file);

  rbf_context* context = engine_create(dir.c_str());
  if (!context) return 0;
  engine_set_source(context, source.c_str());
  engine_set_pdf_output(context, (dir + "/report.pdf").c_str());
  engine_set_txt_output(context, (dir + "/report.txt").c_str());
  engine_set_language(context, (mode >> 1) & 1);
  engine_run(context);
  engine_destroy(context);
  return 0;
}

#include "rbf.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>

#include "file_io.h"
#include "header_1.h"
#include "interrupt.h"
#include "logger.h"
#include "meta_1.h"
#include "meta_2.h"
#include "report_0.h"
#include "report_1.h"
#include "support_files.h"

namespace {

constexpr uint32_t rbf_magic = 0x6662722E;  // ".rbf"
// With 16-bit offsets and sizes no header reaches a byte at or past this one.
constexpr size_t addressable_size = 2 * 65535;

// ---- Dispatch tables, indexed by a number read from the file ----

struct header_format {
  header_handler parse;
  const char* name;
};

// A section format and the number of bytes its handler reads.
struct section_format {
  section_handler parse;
  const char* name;
  size_t size;
};

const header_format header_formats[] = {
    {nullptr, nullptr},
    {header_1_parse, "Primary"},
};

const section_format meta_formats[] = {
    {nullptr, nullptr, 0},
    {meta_1_parse, "KVX v.1", 72},
    {meta_2_parse, "KVX v.2", 74},
};

const section_format report_formats[] = {
    {report_0_parse, "test", 60},
    {report_1_parse, "order870", 3438},
};

const section_handler title_pages[] = {
    nullptr,
    report_1_title,
};

// The slot of `id` in a table; null when the id has no slot or an empty one.
template <typename entry, size_t count>
const entry* table_slot(const entry (&table)[count], unsigned id) {
  return id < count ? &table[id] : nullptr;
}

const header_format* find_header_format(unsigned id) {
  const header_format* slot = table_slot(header_formats, id);
  return slot && slot->parse ? slot : nullptr;
}

template <size_t count>
const section_format* find_section_format(const section_format (&table)[count], unsigned id) {
  const section_format* slot = table_slot(table, id);
  return slot && slot->parse ? slot : nullptr;
}

section_handler find_title_page(unsigned id) {
  const section_handler* slot = table_slot(title_pages, id);
  return slot ? *slot : nullptr;
}

// ---- Paths ----

// printf into a path buffer of path_capacity bytes; -1 (buffer emptied) when
// the text does not fit, so a path is never silently cut.
int format_path(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
int format_path(char* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(out, path_capacity, format, args);
  va_end(args);
  if (length < 0 || size_t(length) >= path_capacity) {
    out[0] = '\0';
    return -1;
  }
  return 0;
}

// Copies a caller's path into `out`; a path that does not fit is refused and
// `out` keeps its old value.
int store_path(char* out, const char* path) {
  if (!path) return -1;
  char candidate[path_capacity];
  if (format_path(candidate, "%s", path) != 0) {
    LOG_ERROR("Path too long: %s", path);
    return -1;
  }
  std::snprintf(out, path_capacity, "%s", candidate);
  return 0;
}

// The path under which "preinit" writes a support file; -1 when it does not fit.
int support_file_path(const rbf_context* context, const support_file& file, char* out) {
  return format_path(out, "%s/%s", context->support_dir.c_str(), file.name);
}

// ---- Support files ----

// Writes support file `index` whole and notes which file it is; -1 (logged)
// when it cannot be created, written or closed. The directory may be writable
// by others: the old name goes first and the file is created exclusively, so a
// link planted under the name is dropped, never followed. Only the file this
// run created is noted, so neither an interrupt nor "clear" removes anybody else's.
int write_support_file(const char* path, const support_file& file, int index, file_identity* identity) {
  unlink(path);  // whatever stays (a directory, say) makes the exclusive create fail
  sigset_t signals;
  interrupt_hold(&signals);
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  struct stat status;
  if (fd >= 0 && fstat(fd, &status) == 0) {
    *identity = identity_of(status);
    interrupt_guard_note(index, *identity);
  } else if (fd >= 0) {
    // A file that cannot be told apart from another's must not stay.
    close(fd);
    unlink(path);
    fd = -1;
  }
  interrupt_release(&signals);
  if (fd < 0) {
    LOG_ERROR("Could not create %s", path);
    return -1;
  }
  const bool written = write_fully(fd, file.bytes, file.size);
  const bool closed = close(fd) == 0;
  if (!written || !closed) {
    LOG_ERROR("Could not create %s", path);
    return -1;
  }
  return 0;
}

// Removes one support file; -1 (logged at DEBUG) when it is missing or stays.
// Only the regular file that this run wrote goes: a link, a directory or
// another's file put under the name is left alone.
int remove_support_file(const char* path, const file_identity& identity) {
  struct stat status;
  if (lstat(path, &status) != 0) {
    LOG_DEBUG("%s not pressent", path);
    return -1;
  }
  if (!S_ISREG(status.st_mode) || !same_file(identity, status) || unlink(path) != 0) {
    LOG_DEBUG("%s error", path);
    return -1;
  }
  return 0;
}

// Runs in other processes that share the support directory take turns: each
// holds the directory's lock from "preinit" to "clear". A directory that
// cannot be opened cannot take the files either; "preinit" reports that.
void lock_support_dir(rbf_context* context) {
  const int fd = open(context->support_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return;
    }
  }
  context->support_dir_lock = fd;
}

void unlock_support_dir(rbf_context* context) {
  if (context->support_dir_lock < 0) return;
  close(context->support_dir_lock);  // closing the last descriptor releases the lock
  context->support_dir_lock = -1;
}

void release_file_data(rbf_context* context) {
  std::free(context->file_data);
  context->file_data = nullptr;
  context->file_size = 0;
  context->sections = section_refs{};
}

// ---- State handlers ----

// "preinit": writes the five support files into the support directory and
// makes it the current directory. From here until "clear" an interrupt takes
// the files along.
int create_support_files(rbf_context* context) {
  lock_support_dir(context);
  interrupt_guard_begin(context->support_dir.c_str(), context);
  for (int i = 0; i < support_file_count; ++i) {
    const support_file& file = support_files[i];
    char path[path_capacity];
    if (support_file_path(context, file, path) != 0) {
      LOG_ERROR("Could not create %s/%s", context->support_dir.c_str(), file.name);
      return state_error;
    }
    LOG_DEBUG(file.create_message, path);
    if (write_support_file(path, file, i, &context->support_identities[i]) != 0) return state_error;
  }
  // The readers of the support files open them by bare name.
  context->support_dir_current = chdir(context->support_dir.c_str()) == 0;
  return state_init;
}

// "init": reads the measurement file into file_data, as far as a header can
// address it, and keeps the number of bytes read.
int read_source_file(rbf_context* context) {
  if (context->source_name[0] == '\0') {
    LOG_ERROR("Unknown source file name");
    return state_error;
  }
  // Opened without blocking: a FIFO or device under the name must not hold
  // the run, and with it the support directory's lock, before it is refused.
  const int fd = open(context->source_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    LOG_ERROR("Can't open file %s", context->source_name);
    return state_error;
  }
  // Only a regular file has a size to take; a directory reports a bogus one.
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    LOG_ERROR("Can't read file %s", context->source_name);
    close(fd);
    return state_error;
  }
  context->source_identity = identity_of(status);
  const unsigned long long size = static_cast<unsigned long long>(status.st_size);
  LOG_TRACE("File size %llu", size);
  // The bytes past the addressable part can never be read, whatever the header says.
  const size_t wanted = size_t(std::min<unsigned long long>(size, addressable_size));
  context->file_data = static_cast<uint8_t*>(std::malloc(std::max<size_t>(wanted, 1)));
  if (!context->file_data) {
    LOG_ERROR("Init mem failed");
    close(fd);
    return state_error;
  }
  const bool read_whole = wanted != 0 && read_fully(fd, context->file_data, wanted) == wanted;
  close(fd);
  if (!read_whole) {
    LOG_ERROR("Can't read file %s", context->source_name);
    return state_error;
  }
  context->file_size = wanted;
  return state_header;
}

// A located section is refused when it is shorter than its known format reads.
int check_section_sizes(const section_refs& sections) {
  const section_format* meta = find_section_format(meta_formats, sections.meta_id);
  if (meta && sections.meta.size < meta->size) {
    LOG_ERROR("Invalid size of meta section");
    return -1;
  }
  const section_format* report = find_section_format(report_formats, sections.report_id);
  if (report && sections.report.size < report->size) {
    LOG_ERROR("Invalid size of report section");
    return -1;
  }
  return 0;
}

// A header check needs its bytes inside the file; a file cut before them fails
// like any cut header.
bool file_holds(byte_view file, size_t offset, size_t size) {
  if (view_contains(file, offset, size)) return true;
  LOG_ERROR("Invalid size of file");
  LOG_ERROR("Can't parse file");
  return false;
}

// True when the selected output at `path` is the source or a support file of
// this run, under whatever name: writing it would destroy that file.
bool output_hits_input(const rbf_context* context, const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return false;
  if (same_file(context->source_identity, status)) return true;
  return std::any_of(std::begin(context->support_identities), std::end(context->support_identities),
                     [&](const file_identity& identity) { return same_file(identity, status); });
}

bool outputs_hit_inputs(const rbf_context* context) {
  const uint8_t flags = context->output.flags;
  return ((flags & output_pdf_selected) && output_hits_input(context, context->pdf_name)) ||
         ((flags & output_txt_selected) && output_hits_input(context, context->txt_name));
}

// "header": checks magic, header format, both sections, then opens the outputs.
int parse_header(rbf_context* context) {
  const byte_view file{context->file_data, context->file_size};
  if (!file_holds(file, 0, 4)) return state_error;
  const uint32_t magic = read_u32(file, 0);
  LOG_DEBUG("0x%08X", unsigned(magic));
  if (magic != rbf_magic) {
    LOG_ERROR("Unsupported format %08X of file", unsigned(magic));
    return state_error;
  }
  if (!file_holds(file, 4, 2)) return state_error;
  context->header_format = read_u16(file, 4);
  const header_format* format = find_header_format(context->header_format);
  if (!format) {
    LOG_ERROR("Unsupported file format version");
    return state_error;
  }
  LOG_INFO("Found header format \"%s\"", format->name);
  if (format->parse(file, &context->sections) != 0 || check_section_sizes(context->sections) != 0) {
    context->sections = section_refs{};
    LOG_ERROR("Can't parse file");
    return state_error;
  }
  context->output.pdf_path = context->pdf_name;
  context->output.txt_path = context->txt_name;
  if (outputs_hit_inputs(context) || output_open(&context->output) != 0) {
    LOG_ERROR("Can't create report");
    return state_error;
  }
  return state_title;
}

// A section is written when its handler succeeds and each of its items reached
// the output: the handlers go on past an item that failed.
bool write_section(section_handler handler, byte_view section, rbf_context* context) {
  return handler(section, &context->output) == 0 && !output_failed(&context->output);
}

// "title": the title page of the report kind, where it has one.
int emit_title(rbf_context* context) {
  const section_handler title = find_title_page(context->sections.report_id);
  if (!title) {
    LOG_INFO("Unsupported title of report");
    return state_meta;
  }
  if (!write_section(title, context->sections.report, context)) {
    LOG_ERROR("Can't parse section report");
    return state_error;
  }
  return state_meta;
}

// "meta": the device information.
int parse_meta(rbf_context* context) {
  const unsigned id = context->sections.meta_id;
  const section_format* format = find_section_format(meta_formats, id);
  if (!format) {
    LOG_ERROR("Unsupported version %u of meta section", id);
    return state_error;
  }
  LOG_INFO("Found format \"%s\" of meta section", format->name);
  if (!write_section(format->parse, context->sections.meta, context)) {
    LOG_ERROR("Can't parse section meta");
    return state_error;
  }
  return state_report;
}

// "report": the report body.
int parse_report(rbf_context* context) {
  const unsigned id = context->sections.report_id;
  const section_format* format = find_section_format(report_formats, id);
  if (!format) {
    LOG_ERROR("Unsupported version %u of report section", id);
    return state_error;
  }
  LOG_INFO("Found format \"%s\" of section report", format->name);
  if (!write_section(format->parse, context->sections.report, context)) {
    LOG_ERROR("Can't parse section report");
    return state_error;
  }
  return state_exit;
}

// "error": drops the file data, silences the callbacks, closes the outputs unsaved.
int on_error(rbf_context* context) {
  release_file_data(context);
  context->output.flags &= uint8_t(~output_callbacks_enabled);
  output_close(&context->output);
  return state_clear;
}

// "exit": drops the file data, saves and closes the outputs.
int finish_outputs(rbf_context* context) {
  release_file_data(context);
  if (output_save(&context->output) != 0) {
    LOG_ERROR("Can't save report");
    return state_error;
  }
  output_close(&context->output);
  return state_clear;
}

// "clear": removes the support files from the support directory only; with
// them gone, the three signals act as before the run again.
int remove_support_files(rbf_context* context) {
  int status = 0;
  for (int i = 0; i < support_file_count; ++i) {
    const support_file& file = support_files[i];
    char path[path_capacity];
    // Bare names resolve in the support directory only after "preinit" moved there.
    const int built = context->support_dir_current ? format_path(path, "%s", file.name)
                                                   : support_file_path(context, file, path);
    if (built != 0) {
      // Such a file was never written: "preinit" refused the same path.
      LOG_DEBUG("%s/%s not pressent", context->support_dir.c_str(), file.name);
      status = -1;
      continue;
    }
    LOG_DEBUG(file.remove_message, path);
    if (remove_support_file(path, context->support_identities[i]) != 0) status = -1;
  }
  LOG_DEBUG("removed st:%d", status);
  interrupt_guard_end(context);
  unlock_support_dir(context);
  return state_stop;
}

typedef int (*state_handler)(rbf_context* context);

struct state_entry {
  const char* name;
  state_handler run;
};

const state_entry states[] = {
    {nullptr, nullptr},
    {"preinit", create_support_files},
    {"init", read_source_file},
    {"header", parse_header},
    {"title", emit_title},
    {"meta", parse_meta},
    {"report", parse_report},
    {"error", on_error},
    {"exit", finish_outputs},
    {"clear", remove_support_files},
};

}  // namespace

// ---- Interface ----

rbf_context* engine_create(const char* support_dir) {
  if (!support_dir) return nullptr;
  rbf_context* context = new (std::nothrow) rbf_context();
  if (!context) return nullptr;
  // Kept whole whatever its length: a cut path would name another directory.
  // A directory too long for the support paths fails the run in "preinit".
  try {
    context->support_dir = support_dir;
  } catch (const std::bad_alloc&) {
    delete context;
    return nullptr;
  }
  context->support_dir_lock = -1;
  log_set_min_level(6);
  context->output.flags = output_callbacks_enabled;
  context->state = state_preinit;
  return context;
}

void engine_destroy(rbf_context* context) {
  if (!context) return;
  interrupt_guard_end(context);
  unlock_support_dir(context);
  delete context;
}

int engine_set_source(rbf_context* context, const char* path) { return store_path(context->source_name, path); }

int engine_set_pdf_output(rbf_context* context, const char* path) {
  if (store_path(context->pdf_name, path) != 0) return -1;
  context->output.flags |= output_pdf_selected;
  return 0;
}

int engine_set_txt_output(rbf_context* context, const char* path) {
  if (store_path(context->txt_name, path) != 0) return -1;
  context->output.flags |= output_txt_selected;
  return 0;
}

int engine_set_language(rbf_context* context, int language) {
  if (language != 0 && language != 1) return -1;
  context->output.language = uint8_t(language);
  return 0;
}

int engine_set_progress_callback(rbf_context* context, engine_callback callback) {
  if (!callback) return -1;
  context->output.progress_callback = callback;
  return 0;
}

int engine_set_finish_callback(rbf_context* context, engine_callback callback) {
  if (!callback) return -1;
  context->output.finish_callback = callback;
  return 0;
}

int engine_set_log_level(rbf_context* context, int level) {
  log_set_min_level(level);
  context->output.flags &= uint8_t(~output_callbacks_enabled);
  return 0;
}

int engine_get_version(rbf_context*, uint32_t version[3]) {
  if (!version) return -1;
  version[0] = 1;
  version[1] = 0;
  version[2] = 1;
  return 0;
}

// Memory that runs out in the engine's own containers fails the run as a failed
// allocation in C does: through "error", so that the outputs close unsaved and
// "clear" removes the support files.
int engine_run(rbf_context* context) {
  int result = 0;
  while (context->state != state_stop) {
    try {
      context->state = states[context->state].run(context);
    } catch (const std::bad_alloc&) {
      LOG_ERROR("Init mem failed");
      context->state = context->state == state_clear ? state_stop : state_error;
    }
    if (context->state == state_error) result = -1;
  }
  return result;
}

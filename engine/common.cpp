#include "common.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <plplot/plplot.h>
#include <plplot/plstrm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "interrupt.h"
#include "logger.h"

// Where PLplot loads its drivers from; only its private header declares it.
extern "C" const char* plGetDrvDir(void);

namespace {

// Start of cell (col, row); both indices are 8-bit like the table's counts.
char* cell_at(const report_table* table, unsigned col, unsigned row) {
  const size_t index = size_t(uint8_t(row)) * table->cols + uint8_t(col);
  return table->cells + index * table_cell_size;
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Bytes in the UTF-8 sequence that this lead byte starts; 1 for anything else.
size_t sequence_length(char lead) {
  const unsigned char byte = static_cast<unsigned char>(lead);
  if ((byte & 0xE0) == 0xC0) return 2;
  if ((byte & 0xF0) == 0xE0) return 3;
  if ((byte & 0xF8) == 0xF0) return 4;
  return 1;
}

// A cut text must not end in part of a character: drop a last sequence that lost its tail.
void drop_partial_character(char* text) {
  const size_t length = std::strlen(text);
  size_t lead = length;
  while (lead > 0 && length - lead < 3 && is_continuation(text[lead - 1])) --lead;
  if (lead == 0) return;
  --lead;
  if (length - lead < sequence_length(text[lead])) text[lead] = '\0';
}

int format_cell(char* cell, size_t size, const char* format, va_list args) {
  const int length = std::vsnprintf(cell, size, format, args);
  if (length >= 0 && size_t(length) >= size) drop_partial_character(cell);
  return length;
}

size_t element_size(int type) { return type == plot_double ? sizeof(double) : 4; }

// The plot's points as doubles, whatever the element type; null when memory is short.
double* points_as_double(const void* values, int count, int type) {
  double* points = static_cast<double*>(std::malloc((size_t(count) + 1) * sizeof(double)));
  if (!points) return nullptr;
  for (int i = 0; i < count; ++i) {
    if (type == plot_int32)
      points[i] = static_cast<const int32_t*>(values)[i];
    else if (type == plot_float)
      points[i] = static_cast<const float*>(values)[i];
    else
      points[i] = static_cast<const double*>(values)[i];
  }
  return points;
}

// Sets or unsets one environment variable until it goes, then restores the
// caller's value. `set()` is false when memory was short: the variable may
// then be the caller's still.
class scoped_environment {
 public:
  scoped_environment(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old && !(old_value_ = strdup(old))) return;
    had_value_ = old != nullptr;
    set_ = (value ? setenv(name, value, 1) : unsetenv(name)) == 0;
  }
  ~scoped_environment() {
    if (had_value_)
      setenv(name_, old_value_, 1);
    else if (set_)
      unsetenv(name_);
    std::free(old_value_);
  }
  scoped_environment(const scoped_environment&) = delete;
  scoped_environment& operator=(const scoped_environment&) = delete;
  bool set() const { return set_; }

 private:
  const char* name_;
  char* old_value_ = nullptr;
  bool had_value_ = false;
  bool set_ = false;
};

// PLplot ends the process on a fatal error (after its exit handler) and
// prints a failed operation on stderr (after its abort handler); both
// handlers jump back to the chart instead, keeping PLplot's message.
std::jmp_buf plplot_escape;
char plplot_message[256];

void keep_message(const char* message) {
  std::snprintf(plplot_message, sizeof plplot_message, "%s", message ? message : "");
}

void keep_message_and_escape(const char* message) {
  keep_message(message);
  std::longjmp(plplot_escape, 1);
}

int on_plplot_exit(const char* message) {
  keep_message_and_escape(message);
  return 1;
}

// While the stream ends, a fatal error jumps past the end instead, so that
// PLplot neither ends the process nor walks the half-ended stream again.
std::jmp_buf plplot_end_escape;

int on_plplot_exit_while_ending(const char* message) {
  keep_message(message);
  std::longjmp(plplot_end_escape, 1);
  return 1;
}

// A stream that PLplot could not end is never touched again: every later chart
// fails at once with the reason PLplot gave.
bool stream_broken = false;
char stream_broken_reason[sizeof plplot_message];

// PLplot's list of devices lives for the process: PLplot cannot build it
// again safely, and ending it (plend) walks whatever a failed build left.
// So it is built once; a build that failed leaves PLplot untouched for good.
enum class device_list { unbuilt, built, broken };
device_list plplot_devices = device_list::unbuilt;
constexpr char drivers_not_listed[] = "PLplot could not list its drivers";

// Building its list of devices PLplot holds three files open at once, and
// reads freed memory when it cannot open the third: it builds the list only
// where three descriptors are free.
bool descriptors_free_for_list() {
  int taken[3];
  int count = 0;
  while (count < 3 && (taken[count] = open(".", O_PATH | O_CLOEXEC)) >= 0) ++count;
  for (int i = 0; i < count; ++i) close(taken[i]);
  return count == 3;
}

// Calls visit(directory, name) for each entry of the directory at `path`;
// false when it cannot be read to its end. Reads without allocating, so that
// it serves where memory is short too.
template <typename Visit>
bool for_each_entry(const char* path, Visit visit) {
  const int directory = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) return false;
  alignas(dirent64) char buffer[4096];
  ssize_t got;
  while ((got = getdents64(directory, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < got;) {
      const dirent64* entry = reinterpret_cast<const dirent64*>(buffer + at);
      at += entry->d_reclen;
      visit(directory, entry->d_name);
    }
  }
  close(directory);
  return got == 0;
}

// PLplot reads every *.driver_info in its driver directory; one that does not
// open makes it read freed memory for its message and leave a list it cannot
// end. A directory that does not open is PLplot's to report.
bool driver_infos_open(const char* drivers) {
  constexpr char suffix[] = ".driver_info";
  bool all_open = true;
  for_each_entry(drivers, [&](int directory, const char* name) {
    const size_t length = std::strlen(name);
    if (length <= sizeof suffix - 1 || std::strcmp(name + length - (sizeof suffix - 1), suffix) != 0) return;
    const int info = openat(directory, name, O_RDONLY | O_CLOEXEC);
    if (info < 0) all_open = false;
    if (info >= 0) close(info);
  });
  return all_open;
}

// PLplot's scratch list of drivers, plplot_XXXXXX in the current directory,
// stays there when PLplot fails between making and unlinking it. Only files
// that were not there before the list was built are removed.
struct scratch_census {
  bool taken;
  int count;
  ino_t before[32];
};
scratch_census scratch_before;

// Calls visit(directory, name, inode) for each of this user's regular files
// in the current directory that is named like PLplot's scratch file.
template <typename Visit>
bool for_each_scratch_file(Visit visit) {
  return for_each_entry(".", [&](int directory, const char* name) {
    struct stat status;
    if (std::strlen(name) == 13 && std::strncmp(name, "plplot_", 7) == 0 &&
        fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == geteuid())
      visit(directory, name, status.st_ino);
  });
}

void count_scratch_files() {
  bool overflow = false;
  scratch_before.count = 0;
  const bool read = for_each_scratch_file([&](int, const char*, ino_t inode) {
    if (scratch_before.count == 32) overflow = true;
    if (!overflow) scratch_before.before[scratch_before.count++] = inode;
  });
  scratch_before.taken = read && !overflow;
}

void remove_new_scratch_files() {
  if (!scratch_before.taken) return;
  scratch_before.taken = false;
  for_each_scratch_file([&](int directory, const char* name, ino_t inode) {
    for (int i = 0; i < scratch_before.count; ++i)
      if (scratch_before.before[i] == inode) return;
    unlinkat(directory, name, 0);
  });
}

// Readies the list of devices for its one build; false, with the reason kept,
// when it must not be built now. From here on a failure leaves it broken, also
// when a handler jumps out of the build.
bool ready_to_list_devices() {
  if (!descriptors_free_for_list()) {
    keep_message("No file descriptors left for PLplot");
    return false;
  }
  plplot_devices = device_list::broken;
  if (!driver_infos_open(plGetDrvDir())) {
    keep_message(drivers_not_listed);
    return false;
  }
  count_scratch_files();
  // A crash or an exit inside the build takes the scratch file along with the support files.
  interrupt_guard_also(remove_new_scratch_files);
  return true;
}

// PLplot asks on standard input for a device it does not have: it must be listed first.
bool mem_device_listed() {
  if (plplot_devices == device_list::unbuilt && !ready_to_list_devices()) return false;
  const char* menus[256];
  const char* names[256];
  const char** menu_list = menus;
  const char** name_list = names;
  int count = 256;
  plgDevs(&menu_list, &name_list, &count);
  if (count > 0) plplot_devices = device_list::built;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(names[i], "mem") == 0) return true;
  std::snprintf(plplot_message, sizeof plplot_message, "No device mem among %d", count);
  return false;
}

// Once PLplot has loaded its mem driver it keeps it for the process.
bool mem_driver_held = false;

// PLplot prints on stderr when it cannot load the mem driver, and calls a null
// function when the file is some other library: the driver must load first.
bool mem_driver_loads() {
  if (mem_driver_held) return true;
  char path[4096];
  const int length = std::snprintf(path, sizeof path, "%s/mem.so", plGetDrvDir());
  void* driver = length > 0 && size_t(length) < sizeof path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
  const bool loads = driver && dlsym(driver, "plD_dispatch_init_mem");
  if (driver) dlclose(driver);
  if (!loads) keep_message("Unable to load driver");
  return loads;
}

// The mem driver gives the raster back to its owner when its stream ends, but
// a stream that failed before the driver started would free it in plend1.
void take_back_raster(const report_plot* plot) {
  PLStream* stream = nullptr;
  plgpls(&stream);
  if (stream && stream->dev == plot->raster) stream->dev = nullptr;
}

// Draws the chart into the plot's raster; false, with the reason kept, when
// PLplot could not. Nothing here may need a destructor: the handlers jump over
// these frames.
bool draw_with_plplot(report_plot* plot, const double* x, const double* y) {
  if (plplot_devices == device_list::broken) {
    keep_message(drivers_not_listed);
    return false;
  }
  if (stream_broken) {
    keep_message(stream_broken_reason);
    return false;
  }
  volatile bool drawn = false;
  plsexit(on_plplot_exit);
  plsabort(keep_message_and_escape);
  if (setjmp(plplot_escape) == 0) {
    if (mem_device_listed() && mem_driver_loads()) {
      plsdev("mem");
      plsmem(plot->width, plot->height, plot->raster);
      plinit();
      mem_driver_held = true;
      plcol0(0);
      plenv(0, 1, 0, 100, 0, 0);
      pllab("x", "y=100 x#u2#d", "");
      plcol0(9);
      plline(plot->count, x, y);
      drawn = true;
    }
  }
  // A failure while the stream ends must not jump back into a chart that is over.
  plsexit(on_plplot_exit_while_ending);
  plsabort(keep_message);
  interrupt_guard_also(nullptr);
  remove_new_scratch_files();
  if (plplot_devices != device_list::broken) {
    if (setjmp(plplot_end_escape) == 0) {
      take_back_raster(plot);
      plend1();
    } else {
      stream_broken = true;
      std::snprintf(stream_broken_reason, sizeof stream_broken_reason, "%s", plplot_message);
      drawn = false;
    }
  }
  plsexit(nullptr);
  plsabort(nullptr);
  return drawn;
}

// Draws with PLplot's variables set for the chart; false, with the reason
// kept, when PLplot could not or memory was short.
bool draw_with_own_variables(report_plot* plot, const double* x, const double* y) {
  // PLplot looks in $PLPLOT_LIB and $PLPLOT_HOME/lib before the current
  // directory: a user's own settings would give the chart foreign palettes.
  // Only the support files in the current directory are to be read.
  const scoped_environment library("PLPLOT_LIB", ".");
  const scoped_environment home("PLPLOT_HOME", nullptr);
  // PLplot's own drivers, not a user's directory that may lack the device; and
  // its scratch list of drivers beside the support files, not under a $TMPDIR
  // on a full disk that would lose it.
  const scoped_environment drivers("PLPLOT_DRV_DIR", nullptr);
  const scoped_environment scratch("TMPDIR", ".");
  if (!library.set() || !home.set() || !drivers.set() || !scratch.set()) {
    keep_message("Init mem failed");
    return false;
  }
  return draw_with_plplot(plot, x, y);
}

}  // namespace

report_table* table_create(unsigned cols, unsigned rows) {
  report_table* table = static_cast<report_table*>(std::calloc(1, sizeof(report_table)));
  if (!table) {
    LOG_ERROR("Init mem failed");
    return nullptr;
  }
  table->cols = uint8_t(cols);
  table->rows = uint8_t(rows);
  // One spare cell keeps the allocation non-empty for a 0 x n table.
  table->cells = static_cast<char*>(std::calloc(size_t(table->cols) * table->rows + 1, table_cell_size));
  if (!table->cells) {
    LOG_ERROR("Init mem failed");
    std::free(table);
    return nullptr;
  }
  return table;
}

void table_free(report_table* table) {
  if (!table) return;
  std::free(table->cells);
  std::free(table);
}

int table_set(report_table* table, unsigned col, unsigned row, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = format_cell(cell_at(table, col, row), table_cell_size, format, args);
  va_end(args);
  return length;
}

int table_set_int(report_table* table, unsigned col, unsigned row, int value) {
  return cell_printf(cell_at(table, col, row), table_cell_size, "%d", value);
}

int table_set_double(report_table* table, unsigned col, unsigned row, double value) {
  return cell_printf(cell_at(table, col, row), table_cell_size, "%.3lf", value);
}

const char* table_cell(const report_table* table, unsigned col, unsigned row) { return cell_at(table, col, row); }

size_t text_width(const char* text) {
  size_t width = 0;
  for (; *text; ++text)
    if (!is_continuation(*text)) ++width;
  return width;
}

int cell_printf(char* cell, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = format_cell(cell, size, format, args);
  va_end(args);
  return length;
}

report_plot* plot_create(unsigned count, int type) {
  report_plot* plot = static_cast<report_plot*>(std::calloc(1, sizeof(report_plot)));
  if (!plot) {
    LOG_ERROR("Init mem failed");
    return nullptr;
  }
  plot->raster = static_cast<uint8_t*>(std::malloc(plot_raster_size));
  if (!plot->raster) {
    LOG_ERROR("Init mem failed");
    plot_free(plot);
    return nullptr;
  }
  plot->width = plot_width;
  plot->height = plot_height;
  std::memset(plot->raster, 0xFF, plot_raster_size);
  if (unsigned(type) > unsigned(plot_float)) {
    LOG_ERROR("Plot type failed");
    plot_free(plot);
    return nullptr;
  }
  plot->type = type;
  const size_t points = uint16_t(count);
  // One spare element keeps the arrays non-empty for a plot without points.
  plot->x = std::calloc(points + 1, element_size(type));
  plot->y = plot->x ? std::calloc(points + 1, element_size(type)) : nullptr;
  if (!plot->x || !plot->y) {
    LOG_ERROR("Init mem failed");
    plot_free(plot);
    return nullptr;
  }
  plot->count = int(points);
  return plot;
}

void plot_free(report_plot* plot) {
  if (!plot) return;
  std::free(plot->raster);
  std::free(plot->x);
  std::free(plot->y);
  std::free(plot);
}

int plot_render(report_plot* plot) {
  plplot_message[0] = '\0';
  double* x = points_as_double(plot->x, plot->count, plot->type);
  double* y = x ? points_as_double(plot->y, plot->count, plot->type) : nullptr;
  if (!y) keep_message("Init mem failed");
  const bool drawn = y && draw_with_own_variables(plot, x, y);
  std::free(x);
  std::free(y);
  if (drawn) return 0;
  // A message may end in a newline of its own.
  const size_t length = std::strlen(plplot_message);
  if (length > 0 && plplot_message[length - 1] == '\n') plplot_message[length - 1] = '\0';
  LOG_ERROR("%s", plplot_message);
  LOG_ERROR("Can't draw plot");
  return -1;
}

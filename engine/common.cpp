#include "common.h"

#include <fcntl.h>
#include <plplot/plplot.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "logger.h"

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

// The plot's points as doubles, whatever the element type.
std::vector<double> points_as_double(const void* values, int count, int type) {
  std::vector<double> points(static_cast<size_t>(count));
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
// caller's value.
class scoped_environment {
 public:
  scoped_environment(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_value_ = old != nullptr;
    if (had_value_) old_value_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~scoped_environment() {
    if (had_value_)
      setenv(name_, old_value_.c_str(), 1);
    else
      unsetenv(name_);
  }
  scoped_environment(const scoped_environment&) = delete;
  scoped_environment& operator=(const scoped_environment&) = delete;

 private:
  const char* name_;
  bool had_value_;
  std::string old_value_;
};

// PLplot ends the process on a fatal error (after its exit handler) and
// prints a failed operation on stderr (after its abort handler); both
// handlers jump back to the chart instead, keeping PLplot's message.
std::jmp_buf plplot_escape;
char plplot_message[256];

void keep_message_and_escape(const char* message) {
  std::snprintf(plplot_message, sizeof plplot_message, "%s", message ? message : "");
  std::longjmp(plplot_escape, 1);
}

int on_plplot_exit(const char* message) {
  keep_message_and_escape(message);
  return 1;
}

// PLplot cannot build its list of devices again once a rebuild fails, so a
// list built once is kept for the process and a chart ends only its stream.
bool plplot_devices_listed = false;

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

// PLplot asks on standard input for a device it does not have: it must be listed first.
bool mem_device_listed() {
  if (!descriptors_free_for_list()) {
    std::snprintf(plplot_message, sizeof plplot_message, "No file descriptors left for PLplot");
    return false;
  }
  const char* menus[256];
  const char* names[256];
  const char** menu_list = menus;
  const char** name_list = names;
  int count = 256;
  plgDevs(&menu_list, &name_list, &count);
  if (count > 0) plplot_devices_listed = true;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(names[i], "mem") == 0) return true;
  std::snprintf(plplot_message, sizeof plplot_message, "No device mem among %d", count);
  return false;
}

// Draws the chart into the plot's raster; false, with PLplot's message kept,
// when PLplot could not. Nothing here may need a destructor: the handlers
// jump over these frames.
bool draw_with_plplot(report_plot* plot, const double* x, const double* y) {
  volatile bool drawn = false;
  plplot_message[0] = '\0';
  plsexit(on_plplot_exit);
  plsabort(keep_message_and_escape);
  if (setjmp(plplot_escape) == 0) {
    if (mem_device_listed()) {
      plsdev("mem");
      plsmem(plot->width, plot->height, plot->raster);
      plinit();
      plcol0(0);
      plenv(0, 1, 0, 100, 0, 0);
      pllab("x", "y=100 x#u2#d", "");
      plcol0(9);
      plline(plot->count, x, y);
      drawn = true;
    }
  }
  // Without a list, everything goes, so that the next chart builds one.
  if (plplot_devices_listed)
    plend1();
  else
    plend();
  plsexit(nullptr);
  plsabort(nullptr);
  return drawn;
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
  const std::vector<double> x = points_as_double(plot->x, plot->count, plot->type);
  const std::vector<double> y = points_as_double(plot->y, plot->count, plot->type);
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
  if (draw_with_plplot(plot, x.data(), y.data())) return 0;
  // A message may end in a newline of its own.
  const size_t length = std::strlen(plplot_message);
  if (length > 0 && plplot_message[length - 1] == '\n') plplot_message[length - 1] = '\0';
  LOG_ERROR("%s", plplot_message);
  LOG_ERROR("Can't draw plot");
  return -1;
}

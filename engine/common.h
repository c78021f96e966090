// Tables of short texts and line charts that report handlers hand to the output.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t table_cell_size = 36;

struct report_table {
  uint8_t cols;
  uint8_t rows;
  char* cells;  // rows x cols cells of table_cell_size bytes, row-major
};

report_table* table_create(unsigned cols, unsigned rows);
void table_free(report_table* table);
// Formats into cell (col, row), cut at 35 bytes and never inside a UTF-8
// character; returns the full formatted length.
int table_set(report_table* table, unsigned col, unsigned row, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int table_set_int(report_table* table, unsigned col, unsigned row, int value);
int table_set_double(report_table* table, unsigned col, unsigned row, double value);
const char* table_cell(const report_table* table, unsigned col, unsigned row);
// Characters (UTF-8 code points) in a text: how wide it stands in a text column.
size_t text_width(const char* text);
int cell_printf(char* cell, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

constexpr int plot_width = 1024;
constexpr int plot_height = 768;
constexpr size_t plot_raster_size = size_t(plot_width) * plot_height * 3 + 1;

enum plot_type { plot_double = 0, plot_int32 = 1, plot_float = 2 };

struct report_plot {
  int width;
  int height;
  uint8_t* raster;  // width x height RGB pixels, rows from the top, one spare byte
  int count;
  void* x;  // count elements of the plot's type
  void* y;
  int type;
};

report_plot* plot_create(unsigned count, int type);
void plot_free(report_plot* plot);
// Draws the plot's points into its raster through PLplot; -1 (logged) when
// PLplot cannot, and then the next plot may try again, unless PLplot could not
// list its drivers: every later plot of the process then fails at once.
int plot_render(report_plot* plot);

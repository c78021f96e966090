#include "report_0.h"

#include "common.h"
#include "logger.h"
#include "output.h"
#include "report_texts.h"

namespace {

constexpr size_t section_text_width = 16;
constexpr int section_number_count = 7;
constexpr int test_string_count = 40;
constexpr unsigned chart_points = 10;

// The section only reaches the log; nothing of it changes the report.
void log_section(byte_view section) {
  char text[section_text_width + 1];
  read_text(section, 0, section_text_width, text);
  LOG_TRACE("string 0: %s", text);
  read_text(section, 16, section_text_width, text);
  LOG_TRACE("string 1: %s", text);
  for (int i = 0; i < section_number_count; ++i) LOG_TRACE("num %d: 0x%08X", i, read_u32(section, 32 + 4 * size_t(i)));
}

// The parabola y = 100 x^2 over ten points from 0 to 1. A plot that could not
// be created (its creator has logged why), or that the output shows and PLplot
// cannot draw, fails the report.
void write_chart(report_output* out) {
  report_plot* plot = plot_create(chart_points, plot_double);
  if (plot) {
    double* x = static_cast<double*>(plot->x);
    double* y = static_cast<double*>(plot->y);
    for (unsigned i = 0; i < chart_points; ++i) {
      x[i] = double(i) / double(chart_points - 1);
      y[i] = 100.0 * x[i] * x[i];
    }
  }
  const bool drawn = plot && (!output_shows_charts(out) || plot_render(plot) == 0);
  output_plot(out, drawn ? plot : nullptr);
  plot_free(plot);
}

// A 5 x 30 table with a header row and one row of a text, an int and a double.
void write_table(report_output* out) {
  report_table* table = table_create(5, 30);
  if (table) {
    table_set(table, 0, 0, "String");
    table_set(table, 1, 0, "Int");
    table_set(table, 2, 0, "Double");
    table_set(table, 0, 1, "Text");
    table_set_int(table, 1, 1, -66);
    table_set_double(table, 2, 1, 44.77);
  }
  output_table(out, table);
  table_free(table);
}

}  // namespace

// Writes the fixed self-test items: the language name in the four styles, forty numbered
// test strings, a chart and a table. Item results are not looked at: an item that
// did not reach the output fails the section through it.
int report_0_parse(byte_view section, report_output* out) {
  LOG_DEBUG("Test report");
  log_section(section);

  const uint8_t language = out->language;
  const int styles[] = {style_body, style_subheading, style_heading, style_main_heading};
  for (int style : styles) output_line(out, style, "%s", report_text(text_language_name, language));
  // The test string is the one report text that is a format: it carries the number.
  for (int i = 0; i < test_string_count; ++i) output_line(out, style_body, report_text(text_test_string, language), i);

  write_chart(out);
  write_table(out);
  return 0;
}

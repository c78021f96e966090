// The engine's one doorway to the report files: every line, table and chart
// goes to the PDF writer, then the TXT writer, then the progress callback.
// A write that fails fails the report for good, as a stream's error flag does:
// no later item is written and the save refuses.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine.h"

struct report_table;
struct report_plot;
struct pdf_writer;

enum output_flag : uint8_t {
  output_pdf_selected = 1,
  output_txt_selected = 2,
  output_callbacks_enabled = 4,
};

enum line_style { style_body = 0, style_subheading = 1, style_heading = 2, style_main_heading = 3 };

struct report_output {
  const char* pdf_path;
  const char* txt_path;
  uint8_t flags;
  uint8_t language;  // 0 English, 1 Russian
  pdf_writer* pdf;  // from output_open to output_close when the PDF is selected
  FILE* txt;        // from output_open to output_save, or output_close when unsaved
  engine_callback progress_callback;
  engine_callback finish_callback;
  bool failed;  // an item did not reach every selected writer
};

int output_open(report_output* out);
// Formats one line (at most 511 bytes) and writes it in the given style.
int output_line(report_output* out, int style, const char* format, ...) __attribute__((format(printf, 3, 4)));
// A null table or plot is one that could not be made: the report fails.
int output_table(report_output* out, const report_table* table);
int output_plot(report_output* out, const report_plot* plot);
// Whether an item has failed: the section being written then fails.
bool output_failed(const report_output* out);
// Only a PDF shows a chart: whether a chart for this output needs drawing.
bool output_shows_charts(const report_output* out);
// Saves the PDF, then flushes and closes the TXT; -1 when either is not whole
// or an item failed.
int output_save(report_output* out);
// Frees what is still open, then calls the finish callback where enabled.
int output_close(report_output* out);

#include "output.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "to_pdf.h"
#include "to_txt.h"

namespace {

constexpr size_t line_buffer_size = 512;

bool selected(const report_output* out, uint8_t flag) { return (out->flags & flag) != 0; }

// One item has reached every selected writer.
void report_progress(const report_output* out) {
  if (selected(out, output_callbacks_enabled) && out->progress_callback) out->progress_callback();
}

int fail(report_output* out) {
  out->failed = true;
  return -1;
}

// Hands one formatted line to the selected writers, PDF first.
int write_line(report_output* out, const char* text, int style) {
  if (selected(out, output_pdf_selected) && pdf_line(out->pdf, text, style) != 0) return fail(out);
  if (selected(out, output_txt_selected) && txt_line(&out->txt, text, style) != 0) return fail(out);
  report_progress(out);
  return 0;
}

}  // namespace

int output_open(report_output* out) {
  if (selected(out, output_pdf_selected) && pdf_open(&out->pdf) != 0) return -1;
  if (selected(out, output_txt_selected) && txt_open(&out->txt, out->txt_path) != 0) return -1;
  return 0;
}

int output_line(report_output* out, int style, const char* format, ...) {
  if (out->failed) return -1;
  char* text = static_cast<char*>(std::calloc(1, line_buffer_size));
  if (!text) return fail(out);
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, line_buffer_size, format, args);
  va_end(args);

  // The text goes on as plain text: a "%" in it is never read as a format again.
  const int result = write_line(out, text, style);
  std::free(text);
  return result;
}

int output_table(report_output* out, const report_table* table) {
  if (out->failed) return -1;
  if (!table) return fail(out);
  if (selected(out, output_pdf_selected) && pdf_table(out->pdf, table) != 0) return fail(out);
  if (selected(out, output_txt_selected) && txt_table(&out->txt, table) != 0) return fail(out);
  report_progress(out);
  return 0;
}

int output_plot(report_output* out, const report_plot* plot) {
  if (out->failed) return -1;
  if (!plot) return fail(out);
  if (selected(out, output_pdf_selected) && pdf_plot(out->pdf, plot) != 0) return fail(out);
  if (selected(out, output_txt_selected) && txt_plot(&out->txt, plot) != 0) return fail(out);
  report_progress(out);
  return 0;
}

bool output_failed(const report_output* out) { return out->failed; }

bool output_shows_charts(const report_output* out) { return selected(out, output_pdf_selected); }

// A report counts as written only when both files reached the disk whole; the
// TXT is closed here, as its close may be the first to tell of a lost write.
int output_save(report_output* out) {
  if (out->failed) return -1;
  if (selected(out, output_pdf_selected) && pdf_save(out->pdf, out->pdf_path) != 0) return -1;
  if (selected(out, output_txt_selected) && (txt_flush(&out->txt) != 0 || txt_close(&out->txt) != 0)) return -1;
  return 0;
}

// Releases whatever is still open; a report not saved is not checked again.
int output_close(report_output* out) {
  if (selected(out, output_pdf_selected) && out->pdf && pdf_close(&out->pdf) != 0) return -1;
  if (selected(out, output_txt_selected) && out->txt) txt_close(&out->txt);
  if (selected(out, output_callbacks_enabled) && out->finish_callback) out->finish_callback();
  return 0;
}

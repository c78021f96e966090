// A4 PDF report through libharu: frame and page number on every page, four
// line styles, bordered tables and chart images.
#pragma once

struct report_table;
struct report_plot;
// The writer's state holds libharu's handles; pdf_writer.h has it.
struct pdf_writer;

// A writer on the heap in `slot`, for those who hold it as a handle: null in
// `slot` and -1 when it could not be created; pdf_close frees it and nulls `slot`.
int pdf_open(pdf_writer** slot);
int pdf_close(pdf_writer** slot);

// Once a call on the document fails, every later one but pdf_free refuses
// (-1) without touching it: libharu's state after a failure is not to be trusted.
int pdf_create(pdf_writer* writer);
int pdf_line(pdf_writer* writer, const char* text, int style);
int pdf_table(pdf_writer* writer, const report_table* table);
int pdf_plot(pdf_writer* writer, const report_plot* plot);
int pdf_save(pdf_writer* writer, const char* path);
int pdf_free(pdf_writer* writer);

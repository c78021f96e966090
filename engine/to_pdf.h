// A4 PDF report through libharu: frame and page number on every page, four
// line styles, bordered tables and chart images.
#pragma once

#include <hpdf.h>

struct report_table;
struct report_plot;

struct pdf_writer {
  HPDF_Doc doc;
  HPDF_Font bold_font;
  HPDF_Font normal_font;
  HPDF_Page page;
  float y;
  int page_count;
};

int pdf_create(pdf_writer* writer);
int pdf_line(pdf_writer* writer, const char* text, int style);
int pdf_table(pdf_writer* writer, const report_table* table);
int pdf_plot(pdf_writer* writer, const report_plot* plot);
int pdf_save(pdf_writer* writer, const char* path);
int pdf_free(pdf_writer* writer);

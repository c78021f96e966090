// Placeholder until the PDF writer lands.
#include "to_pdf.h"
int pdf_create(pdf_writer*) { return 0; }
int pdf_line(pdf_writer*, const char*, int) { return 0; }
int pdf_table(pdf_writer*, const report_table*) { return 0; }
int pdf_plot(pdf_writer*, const report_plot*) { return 0; }
int pdf_save(pdf_writer*, const char*) { return 0; }
int pdf_free(pdf_writer*) { return 0; }

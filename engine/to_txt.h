// Plain-text report: lines and blank-padded tables, no charts.
#pragma once

#include <cstdio>

struct report_table;
struct report_plot;

int txt_open(FILE** slot, const char* path);
// Closes the stream; -1 when the close failed, the report then being incomplete.
int txt_close(FILE** slot);
int txt_line(FILE** slot, const char* text, int style);
int txt_table(FILE** slot, const report_table* table);
int txt_plot(FILE** slot, const report_plot* plot);
// Flushes the stream; -1 when the file could not be written completely.
int txt_flush(FILE** slot);
int txt_printf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));

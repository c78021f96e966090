// Placeholder until the table and plot objects land.
#include "common.h"
report_table* table_create(unsigned, unsigned) { return nullptr; }
void table_free(report_table*) {}
int table_set(report_table*, unsigned, unsigned, const char*, ...) { return 0; }
int table_set_int(report_table*, unsigned, unsigned, int) { return 0; }
int table_set_double(report_table*, unsigned, unsigned, double) { return 0; }
const char* table_cell(const report_table*, unsigned, unsigned) { return ""; }
int cell_printf(char*, size_t, const char*, ...) { return 0; }
report_plot* plot_create(unsigned, int) { return nullptr; }
void plot_free(report_plot*) {}
void plot_render(report_plot*) {}

// Placeholder until the TXT writer lands.
#include "to_txt.h"
int txt_open(FILE**, const char*) { return 0; }
int txt_close(FILE**) { return 0; }
int txt_line(FILE**, const char*, int) { return 0; }
int txt_table(FILE**, const report_table*) { return 0; }
int txt_plot(FILE**, const report_plot*) { return 0; }
int txt_flush(FILE**) { return 0; }
int txt_printf(FILE*, const char*, ...) { return 0; }

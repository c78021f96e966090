// Placeholder until the output dispatcher lands.
#include "output.h"
int output_open(report_output*) { return 0; }
int output_line(report_output*, int, const char*, ...) { return 0; }
int output_table(report_output*, const report_table*) { return 0; }
int output_plot(report_output*, const report_plot*) { return 0; }
int output_save(report_output*) { return 0; }
int output_close(report_output*) { return 0; }

#include "report_1.h"
int report_1_title(byte_view, report_output*) { return 0; }
int report_1_parse(byte_view, report_output*) { return 0; }

#include "report_0.h"
int report_0_parse(byte_view, report_output*) { return 0; }

#include "meta_1.h"
int meta_1_parse(byte_view, report_output*) { return 0; }

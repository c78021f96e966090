#include "meta_2.h"
int meta_2_parse(byte_view, report_output*) { return 0; }

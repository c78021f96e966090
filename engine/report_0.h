#pragma once
#include "section_handler.h"
// Report format 0 "test": the rendering self-test (60 bytes read).
int report_0_parse(byte_view section, report_output* out);

#pragma once
#include "section_handler.h"
// Device information "KVX v.2" (74 bytes).
int meta_2_parse(byte_view section, report_output* out);

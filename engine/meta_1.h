#pragma once
#include "rbf.h"
// Device information "KVX v.1" (72 bytes).
int meta_1_parse(byte_view section, report_output* out);

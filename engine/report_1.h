#pragma once
#include "rbf.h"
// Report format 1 "order870": the service test report (3438 bytes).
int report_1_title(byte_view section, report_output* out);
int report_1_parse(byte_view section, report_output* out);

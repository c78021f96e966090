#pragma once
#include <cstdint>

#include "fixed_point.h"
#include "section_handler.h"

// Report format 1 "order870": the service test report (3438 bytes).
// Title page: reads only the "report saved" time. Always returns 0.
int report_1_title(byte_view section, report_output* out);
// Body: test information, settings, summaries and per-service results.
// Always returns 0; a failed line or table does not stop the report.
int report_1_parse(byte_view section, report_output* out);

// Value formatters. All of them write into one shared 32-byte buffer and
// return it, so a text is valid only until the next formatter call.
const char* value_buffer_text();
int value_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "%.05f", or "--.--" for either no-value sentinel.
const char* format_fixed(fixed_32_32 value);
// Six bytes, first byte first: "00:1A:2B:3C:4D:5E".
const char* format_mac(const uint8_t mac[6]);
// Octets from the lowest byte up, three digits each: "192.168.001.010".
const char* format_ipv4(uint32_t address);
// Seconds since 1970 as local time in the asctime form without its newline.
const char* format_time(uint32_t seconds);

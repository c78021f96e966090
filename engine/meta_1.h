#pragma once
#include "section_handler.h"
// Device information "KVX v.1" (72 bytes).
int meta_1_parse(byte_view section, report_output* out);

constexpr size_t device_text_width = 16;
constexpr size_t hardware_revision_capacity = 64;

// The fields that both device-information formats hold at offsets 16 to 62.
struct device_common {
  char vendor[device_text_width + 1];
  uint32_t serial;
  unsigned mcu[4];       // in the order they are printed
  unsigned sys_fpga[4];
  unsigned exp_fpga[3];
  unsigned boot[3];
  char files[device_text_width + 1];
};

device_common meta_read_common(byte_view section);
// Logs the shared fields at TRACE as written by `file` at `line`: the handler's
// call, so each format's log points at its own module.
void meta_log_common(const device_common& fields, const char* file, int line);
// Writes the "Device info" block: heading, the shared lines, "HWREV: " with the
// formatted `hardware_revision` and two empty lines; item results are not looked at.
void meta_write_block(report_output* out, const device_common& fields, const char* hardware_revision);

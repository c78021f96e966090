/*
 * Reads the device-information fields that both formats share from fixed offsets in the section,
 * logs them at TRACE and writes them as the report's "Device info" block. meta_1_parse takes them
 * in that order: meta_read_common, then meta_log_common, then its own hardware revision read from
 * offsets 63 to 71 and formatted into text, and finally meta_write_block. meta_2 reuses the first,
 * second and last of these steps, adding only its own revision format.
 */
#include "meta_1.h"

#include <cstdio>

#include "logger.h"
#include "output.h"
#include "report_texts.h"

device_common meta_read_common(byte_view section) {
  device_common fields{};
  // Vendor text from offset 16 and serial from 32; the text fields hold device_text_width
  // characters plus a terminator.
  read_text(section, 16, device_text_width, fields.vendor);
  fields.serial = read_u32(section, 32);
  // The MCU bytes are stored third, second, first, then the number after the dash.
  fields.mcu[0] = read_u8(section, 38);
  fields.mcu[1] = read_u8(section, 37);
  fields.mcu[2] = read_u8(section, 36);
  fields.mcu[3] = read_u8(section, 39);
  // Byte 41 packs the second and third SYS FPGA numbers as two nibbles: 0x23 gives 2 and 3.
  const unsigned sys_packed = read_u8(section, 41);
  fields.sys_fpga[0] = read_u8(section, 40);
  fields.sys_fpga[1] = sys_packed >> 4;
  fields.sys_fpga[2] = sys_packed & 0x0F;
  fields.sys_fpga[3] = read_u8(section, 42);
  // Byte 43 packs the EXP FPGA numbers the same way; the FILES text then follows the three boot
  // bytes at 44 to 46.
  const unsigned exp_packed = read_u8(section, 43);
  fields.exp_fpga[0] = 0;  // the device keeps no major number for this chip
  fields.exp_fpga[1] = exp_packed >> 4;
  fields.exp_fpga[2] = exp_packed & 0x0F;
  for (size_t i = 0; i < 3; ++i) fields.boot[i] = read_u8(section, 44 + i);
  read_text(section, 47, device_text_width, fields.files);
  return fields;
}

void meta_log_common(const device_common& fields, const char* file, int line) {
  log_message(LOG_LEVEL_TRACE, file, line, "Vendor: %s", fields.vendor);
  log_message(LOG_LEVEL_TRACE, file, line, "S/N: %u", fields.serial);
  log_message(LOG_LEVEL_TRACE, file, line, "MCU: v.%u.%u.%u-%u", fields.mcu[0], fields.mcu[1],
              fields.mcu[2], fields.mcu[3]);
  log_message(LOG_LEVEL_TRACE, file, line, "SYS FPGA: v.%u.%u.%u-%u", fields.sys_fpga[0],
              fields.sys_fpga[1], fields.sys_fpga[2], fields.sys_fpga[3]);
  log_message(LOG_LEVEL_TRACE, file, line, "EXP FPGA: v.%u.%u.%u", fields.exp_fpga[0],
              fields.exp_fpga[1], fields.exp_fpga[2]);
  log_message(LOG_LEVEL_TRACE, file, line, "BOOT: v.%u.%u.%u", fields.boot[0], fields.boot[1],
              fields.boot[2]);
  log_message(LOG_LEVEL_TRACE, file, line, "FILES: %s", fields.files);
}

void meta_write_block(report_output* out, const device_common& fields, const char* hardware_revision) {
  const uint8_t language = out->language;
  // Each line goes through output_line, which formats it and hands it to the selected writers; the
  // language only picks the translated labels.
  output_line(out, style_main_heading, "%s", report_text(text_device_info, language));
  output_line(out, style_body, "%s: %s", report_text(text_vendor, language), fields.vendor);
  output_line(out, style_body, "%s: %u", report_text(text_serial_number, language), fields.serial);
  output_line(out, style_body, "MCU: v.%u.%u.%u-%u", fields.mcu[0], fields.mcu[1], fields.mcu[2], fields.mcu[3]);
  output_line(out, style_body, "SYS FPGA: v.%u.%u.%u-%u", fields.sys_fpga[0], fields.sys_fpga[1],
              fields.sys_fpga[2], fields.sys_fpga[3]);
  output_line(out, style_body, "EXP FPGA: v.%u.%u.%u", fields.exp_fpga[0], fields.exp_fpga[1], fields.exp_fpga[2]);
  output_line(out, style_body, "BOOT: v.%u.%u.%u", fields.boot[0], fields.boot[1], fields.boot[2]);
  output_line(out, style_body, "FILES: %s", fields.files);
  output_line(out, style_body, "HWREV: %s", hardware_revision);
  output_line(out, style_body, "%s", "");
  output_line(out, style_body, "%s", "");
}

// The letter and four numbers at 63 to 71; a zero letter ends the line there,
// as the formatted text is a zero-terminated string.
int meta_1_parse(byte_view section, report_output* out) {
  const device_common fields = meta_read_common(section);
  meta_log_common(fields, log_source_name(__FILE__), __LINE__);
  const unsigned letter = read_u8(section, 63);
  const unsigned numbers[4] = {read_u16(section, 64), read_u16(section, 66), read_u16(section, 68),
                               read_u16(section, 70)};
  LOG_TRACE("HWREV: %u(%u.%u/%u.%u)", letter, numbers[0], numbers[1], numbers[2], numbers[3]);

  char hardware_revision[hardware_revision_capacity];
  // For letter 'B' and numbers 1, 2, 3 and 4 this gives "B(1.2/3.4)"; snprintf cuts anything
  // beyond 63 characters.
  std::snprintf(hardware_revision, sizeof hardware_revision, "%c(%u.%u/%u.%u)", int(letter), numbers[0],
                numbers[1], numbers[2], numbers[3]);
  meta_write_block(out, fields, hardware_revision);
  // Returns 0 whatever the writers did: a failed line is recorded in `out` by output_line, and
  // later lines are then refused there.
  return 0;
}

#include "meta_2.h"

#include <cstdio>

#include "logger.h"
#include "meta_1.h"

namespace {

// The hardware revision of "KVX v.2": three letters, a pair of digits and four numbers.
struct hardware_revision_v2 {
  unsigned l1, l2, l3;
  unsigned digits;  // D1 in the high four bits, D2 in the low four; 0 selects the short form
  unsigned a, b, c, e;
};

hardware_revision_v2 read_hardware_revision(byte_view section) {
  hardware_revision_v2 revision{};
  revision.l1 = read_u8(section, 63);
  revision.a = read_u16(section, 64);
  revision.b = read_u16(section, 66);
  revision.l2 = read_u8(section, 68);
  revision.digits = read_u8(section, 69);
  revision.l3 = read_u8(section, 70);
  revision.c = read_u16(section, 71);
  revision.e = read_u8(section, 73);
  return revision;
}

// A letter as log text: a zero letter is left out, so the numbers after it
// stay and no zero byte reaches the log stream.
struct log_letter {
  char text[2];
};

log_letter as_log_letter(unsigned letter) { return log_letter{{char(letter), '\0'}}; }

}  // namespace

// Both forms are logged whatever the digits byte says, so a misread byte shows
// in the log. The report line is one zero-terminated text: there a zero letter
// ends it where it stands.
int meta_2_parse(byte_view section, report_output* out) {
  const device_common fields = meta_read_common(section);
  meta_log_common(fields, log_source_name(__FILE__), __LINE__);
  const hardware_revision_v2 r = read_hardware_revision(section);
  const log_letter l1 = as_log_letter(r.l1), l2 = as_log_letter(r.l2), l3 = as_log_letter(r.l3);
  LOG_TRACE("HWREV_old: %s(%u.%u/%u.%u)", l1.text, r.b, r.a, r.c, r.e);
  LOG_TRACE("HWREV_new: %s%s%u%u%s/%u.%u/%u.%u", l1.text, l2.text, r.digits >> 4, r.digits & 0x0Fu, l3.text, r.b,
            r.a, r.c, r.e);

  char hardware_revision[hardware_revision_capacity];
  if (r.digits != 0)
    std::snprintf(hardware_revision, sizeof hardware_revision, "%c%c%u%u%c/%u.%u/%u.%u", int(r.l1), int(r.l2),
                  r.digits >> 4, r.digits & 0x0Fu, int(r.l3), r.b, r.a, r.c, r.e);
  else
    std::snprintf(hardware_revision, sizeof hardware_revision, "%c(%u.%u/%u.%u)", int(r.l1), r.b, r.a, r.c, r.e);
  meta_write_block(out, fields, hardware_revision);
  return 0;
}

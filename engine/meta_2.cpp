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

}  // namespace

// Both forms are logged whatever the digits byte says, so a misread byte shows
// in the log. Each form is formatted once into a zero-terminated text: a zero
// letter ends it there, in the log as in the report, and never puts a zero
// byte into the log stream.
int meta_2_parse(byte_view section, report_output* out) {
  const device_common fields = meta_read_common(section, log_source_name(__FILE__));
  const hardware_revision_v2 r = read_hardware_revision(section);
  char short_form[hardware_revision_capacity];
  char long_form[hardware_revision_capacity];
  std::snprintf(short_form, sizeof short_form, "%c(%u.%u/%u.%u)", int(r.l1), r.b, r.a, r.c, r.e);
  std::snprintf(long_form, sizeof long_form, "%c%c%u%u%c/%u.%u/%u.%u", int(r.l1), int(r.l2), r.digits >> 4,
                r.digits & 0x0Fu, int(r.l3), r.b, r.a, r.c, r.e);
  LOG_TRACE("HWREV_old: %s", short_form);
  LOG_TRACE("HWREV_new: %s", long_form);

  meta_write_block(out, fields, r.digits != 0 ? long_form : short_form);
  return 0;
}

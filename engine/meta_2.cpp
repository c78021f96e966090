#include "meta_2.h"

#include <cstdio>

#include "logger.h"
#include "meta_1.h"

namespace {

constexpr size_t hardware_revision_capacity = 64;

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

// Both forms are logged whatever the digits byte says, so a misread byte shows in the log.
int meta_2_parse(byte_view section, report_output* out) {
  const device_common fields = meta_read_common(section, log_source_name(__FILE__));
  const hardware_revision_v2 r = read_hardware_revision(section);
  const unsigned d1 = r.digits >> 4;
  const unsigned d2 = r.digits & 0x0F;
  LOG_TRACE("HWREV_old: %c(%u.%u/%u.%u)", int(r.l1), r.b, r.a, r.c, r.e);
  LOG_TRACE("HWREV_new: %c%c%u%u%c/%u.%u/%u.%u", int(r.l1), int(r.l2), d1, d2, int(r.l3), r.b, r.a, r.c, r.e);

  char hardware_revision[hardware_revision_capacity];
  if (r.digits != 0)
    std::snprintf(hardware_revision, sizeof hardware_revision, "HWREV: %c%c%u%u%c/%u.%u/%u.%u", int(r.l1),
                  int(r.l2), d1, d2, int(r.l3), r.b, r.a, r.c, r.e);
  else
    std::snprintf(hardware_revision, sizeof hardware_revision, "HWREV: %c(%u.%u/%u.%u)", int(r.l1), r.b, r.a, r.c,
                  r.e);
  meta_write_block(out, fields, hardware_revision);
  return 0;
}

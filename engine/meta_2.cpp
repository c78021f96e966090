#include "meta_2.h"

#include <algorithm>
#include <cstdarg>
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

// One form of the revision, formatted once. A zero letter stays in `text` as
// a zero byte, so the report line ends there; `log_text` is the same form with
// zero letters left out, so the log keeps the numbers and never gets a zero byte.
struct revision_form {
  char text[hardware_revision_capacity];
  char log_text[hardware_revision_capacity];
};

revision_form format_form(const char* format, ...) __attribute__((format(printf, 1, 2)));
revision_form format_form(const char* format, ...) {
  revision_form form{};
  va_list args;
  va_start(args, format);
  const int length = std::vsnprintf(form.text, sizeof form.text, format, args);
  va_end(args);
  const size_t end = length < 0 ? 0 : std::min(size_t(length), sizeof form.text - 1);
  size_t kept = 0;
  for (size_t i = 0; i < end; ++i)
    if (form.text[i] != '\0') form.log_text[kept++] = form.text[i];
  return form;
}

}  // namespace

// Both forms are logged whatever the digits byte says, so a misread byte shows
// in the log.
int meta_2_parse(byte_view section, report_output* out) {
  const device_common fields = meta_read_common(section);
  meta_log_common(fields, log_source_name(__FILE__), __LINE__);
  const hardware_revision_v2 r = read_hardware_revision(section);
  const revision_form short_form = format_form("%c(%u.%u/%u.%u)", int(r.l1), r.b, r.a, r.c, r.e);
  const revision_form long_form = format_form("%c%c%u%u%c/%u.%u/%u.%u", int(r.l1), int(r.l2), r.digits >> 4,
                                              r.digits & 0x0Fu, int(r.l3), r.b, r.a, r.c, r.e);
  LOG_TRACE("HWREV_old: %s", short_form.log_text);
  LOG_TRACE("HWREV_new: %s", long_form.log_text);

  meta_write_block(out, fields, r.digits != 0 ? long_form.text : short_form.text);
  return 0;
}

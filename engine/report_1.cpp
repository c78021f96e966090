/*
 * Writes the "order870" report: a title page and a body read from a section of fixed layout, 3438
 * bytes long. Field offsets are kept in three namespaces: one for the section, one for the
 * 124-byte settings records and one for the 214-byte result records. Service records are numbered
 * from 1 up to the stored count, which is cut to 10. The value formatters share one 32-byte
 * buffer, so each text they return lasts only until the next formatter call. Item results are
 * never checked here; a failed line or table fails the report through the output.
 */
#include "report_1.h"

#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "common.h"
#include "logger.h"
#include "output.h"
#include "report_texts.h"

namespace {

// Where the fields stand in the section and in its records.
namespace section_at {
// The three layouts fit end to end. Ten settings records of 124 bytes start at 21 and end at 1260,
// just before start_time at 1261. Ten result records of 214 bytes start at 1278 and end at 3417,
// just before rx_total at 3418. saved_time (3434) plus 4 bytes gives the 3438 that the format
// table requires.
constexpr size_t link_speed = 0, tx_port = 5, rx_port = 6, remote_ip = 12, service_count = 16, duration = 17;
constexpr size_t settings = 21, start_time = 1261, finish_time = 1265, elapsed = 1269, remaining = 1273;
constexpr size_t result = 1277, results = 1278, rx_total = 3418, tx_total = 3426, saved_time = 3434;
}  // namespace section_at

namespace settings_at {
// Settings record k starts at 21 + 124 * (k - 1). For k = 10 that is 1137, and the record ends at
// 1260. sla_enable is the record's last byte (123).
constexpr size_t size = 124;
constexpr size_t frame_size = 0, rate = 2, rate_unit = 10, src_mac = 13, dst_mac = 19, vlan_tags = 28;
constexpr size_t vlan_count = 53, src_ip = 64, dst_ip = 68, src_udp_port = 82, dst_udp_port = 84;
constexpr size_t sla_pd = 86, sla_pdv = 94, sla_pl = 102, sla_bw = 110, sla_bw_unit = 118;
constexpr size_t sla_pd_unit = 120, sla_pdv_unit = 121, sla_pl_unit = 122, sla_enable = 123;
constexpr size_t vlan_tag_size = 3;
}  // namespace settings_at

namespace result_at {
// Result record k starts at 1278 + 214 * (k - 1). For k = 10 that is 3204, and the record ends at
// 3417. The overall result byte (213) is its last byte.
constexpr size_t size = 214;
constexpr size_t elapsed = 0, remaining = 4, pd_min = 8, pd_max = 16, pd_avg = 24;
constexpr size_t pdv_min = 32, pdv_max = 40, pdv_avg = 48, bw_l1_min = 56, bw_l1_max = 64, bw_l1_avg = 72;
constexpr size_t tx = 80, rx = 88, status = 96, bw_l2_min = 97, bw_l2_max = 105, bw_l2_avg = 113;
constexpr size_t bw_l3_min = 121, bw_l3_max = 129, bw_l3_avg = 137;
constexpr size_t sla_pd_value = 145, sla_pd_limit = 153, sla_pd_result = 161;
constexpr size_t sla_pdv_value = 162, sla_pdv_limit = 170, sla_pdv_result = 178;
constexpr size_t sla_pl_value = 179, sla_pl_limit = 187, sla_pl_result = 195;
constexpr size_t sla_bw_value = 196, sla_bw_limit = 204, sla_bw_result = 212, result = 213;
}  // namespace result_at

// The arrays of the section hold this many records; counts above them are cut.
constexpr unsigned max_services = 10;
// Eight tags of 3 bytes from offset 28 end at byte 51, before vlan_count at 53.
constexpr unsigned max_vlan_tags = 8;

// The report's sign for a value that is not there.
constexpr const char* no_value_text = "--.--";

// Every formatter below overwrites this buffer. Each output_line or table_set call in this file
// therefore passes at most one formatted value; a second one would print the same text twice.
char value_buffer[32];

}  // namespace

// The text of the last formatter call, whichever it was.
const char* value_buffer_text() { return value_buffer; }

// vsnprintf keeps at most 31 characters plus the terminator. The result is the length the whole
// text needed, so a value of 32 or more means the text was cut.
int value_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = std::vsnprintf(value_buffer, sizeof value_buffer, format, args);
  va_end(args);
  return result;
}

// A stored value that converts to -DBL_MAX or DBL_MAX is shown as the no-value sign. Any other
// value is printed with five decimals, so 1.5 becomes "1.50000".
const char* format_fixed(fixed_32_32 value) {
  std::memset(value_buffer, 0, sizeof value_buffer);
  double d = 0;
  fixed_to_double_sentinel(value, &d);
  if (d == -DBL_MAX || d == DBL_MAX)
    value_printf("%s", no_value_text);
  else
    value_printf("%.05f", d);
  return value_buffer;
}

// Upper-case hex, first byte first. {0x00,0x1A,0x2B,0x3C,0x4D,0x5E} becomes "00:1A:2B:3C:4D:5E".
const char* format_mac(const uint8_t mac[6]) {
  std::memset(value_buffer, 0, sizeof value_buffer);
  value_printf("%02X:%02X:%02X:%02X:%02X:%02X", unsigned(mac[0]), unsigned(mac[1]), unsigned(mac[2]),
               unsigned(mac[3]), unsigned(mac[4]), unsigned(mac[5]));
  return value_buffer;
}

const char* format_ipv4(uint32_t address) {
  std::memset(value_buffer, 0, sizeof value_buffer);
  value_printf("%03u.%03u.%03u.%03u", unsigned(address & 0xFF), unsigned((address >> 8) & 0xFF),
               unsigned((address >> 16) & 0xFF), unsigned(address >> 24));
  return value_buffer;
}

// The asctime form is built by hand with English names, so that neither the
// process locale nor a 32-bit time_t can change or lose the text: every
// unsigned 32-bit value is a date, those from 2^31 up lie after 2038.
const char* format_time(uint32_t seconds) {
  // Indexed by tm_wday (0 is Sunday) and tm_mon (0 is January).
  static const char weekdays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::memset(value_buffer, 0, sizeof value_buffer);
  const time_t time = time_t(seconds);
  struct tm local {};
  // A failed conversion or an out-of-range field gives the no-value sign, so the name tables below
  // are only indexed within bounds.
  if (localtime_r(&time, &local) == nullptr || local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 ||
      local.tm_mon > 11) {
    value_printf("%s", no_value_text);
    return value_buffer;
  }
  // The day of the month is padded with a space. In a UTC time zone, 0 gives "Thu Jan  1 00:00:00
  // 1970".
  value_printf("%s %s %2d %02d:%02d:%02d %d", weekdays[local.tm_wday], months[local.tm_mon], local.tm_mday,
               local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
  return value_buffer;
}

namespace {

// One service record of either array; k counts from 1.
byte_view settings_record(byte_view section, unsigned k) {
  // k must be 1 or more; every caller loops from 1.
  return view_slice(section, section_at::settings + settings_at::size * (k - 1), settings_at::size);
}

byte_view result_record(byte_view section, unsigned k) {
  return view_slice(section, section_at::results + result_at::size * (k - 1), result_at::size);
}

// The number of service blocks to write: the stored count, at most the array's.
unsigned shown_services(byte_view section) {
  // The count is one byte, so 0 to 255. A stored 12 shows 10 blocks; 0 shows no service blocks,
  // and the summary tables keep only their header row.
  const unsigned count = read_u8(section, section_at::service_count);
  return count < max_services ? count : max_services;
}

// Entry `entry` of the report texts in the report's language.
const char* text(const report_output* out, int entry) { return report_text(entry, out->language); }

// A body line without text.
void empty_line(report_output* out) { output_line(out, style_body, "%s", ""); }

// The six address bytes at `offset`, first byte first.
void read_mac(byte_view record, size_t offset, uint8_t mac[6]) {
  // Read byte by byte, so byte order plays no part.
  for (size_t i = 0; i < 6; ++i) mac[i] = read_u8(record, offset + i);
}

// Writes a filled table and frees it; a table that could not be made fails the report.
void emit_table(report_output* out, report_table* table) {
  // A null table is passed on, which fails the report as output.h describes.
  output_table(out, table);
  table_free(table);
}

// Start and finish, settings and topology of the whole test.
void write_test_information(byte_view section, report_output* out) {
  // Each line carries one formatted value, as the shared buffer requires.
  output_line(out, style_main_heading, "%s", text(out, text_test_info));
  output_line(out, style_body, "%s %s", text(out, text_test_started),
              format_time(read_u32(section, section_at::start_time)));
  output_line(out, style_body, "%s %s", text(out, text_test_finished),
              format_time(read_u32(section, section_at::finish_time)));
  empty_line(out);
  output_line(out, style_heading, "%s", text(out, text_settings));
  output_line(out, style_body, "%s %u %s", text(out, text_duration),
              unsigned(read_u32(section, section_at::duration)), text(out, text_seconds));
  // This prints the stored count uncut, while the blocks follow shown_services. A stored 12 prints
  // "12" above ten service blocks.
  output_line(out, style_body, "%s %u", text(out, text_number_of_services),
              unsigned(read_u8(section, section_at::service_count)));
  empty_line(out);
  output_line(out, style_heading, "%s", text(out, text_topology));
  // Read once; both the transmitter and the receiver port line show the same link speed.
  const unsigned link_speed = read_u16(section, section_at::link_speed);
  output_line(out, style_body, "%s %s %s (%u %s)", text(out, text_transmitter_port), text(out, text_port),
              port_name(read_u8(section, section_at::tx_port)), link_speed, text(out, text_mbps));
  output_line(out, style_body, "%s %s %s (%u %s)", text(out, text_receiver_port), text(out, text_port),
              port_name(read_u8(section, section_at::rx_port)), link_speed, text(out, text_mbps));
  output_line(out, style_body, "%s %s", text(out, text_remote_ip),
              format_ipv4(read_u32(section, section_at::remote_ip)));
  empty_line(out);
}

// One end of a service: heading, IPv4 and MAC address, UDP port, empty line.
void write_address_block(byte_view record, report_output* out, int heading, size_t ip_at, size_t mac_at,
                         size_t udp_port_at) {
  uint8_t mac[6];
  read_mac(record, mac_at, mac);
  output_line(out, style_body, "%s", text(out, heading));
  output_line(out, style_body, "%s %s", text(out, text_ip_address), format_ipv4(read_u32(record, ip_at)));
  output_line(out, style_body, "%s %s", text(out, text_mac_address), format_mac(mac));
  output_line(out, style_body, "%s %u", text(out, text_udp_port), unsigned(read_u16(record, udp_port_at)));
  empty_line(out);
}

// Thresholds and switches of one service's SLA checks; null when no table can be made.
report_table* sla_settings_table(byte_view record, const report_output* out) {
  // Cells are (column, row): three columns by five rows. Row 0 holds the headers and cell (0, 0)
  // stays empty.
  report_table* table = table_create(3, 5);
  if (table == nullptr) return nullptr;
  // One enable bit per check: bit 0 PD, bit 1 PDV, bit 2 PL, bit 3 BW. 0x05 enables PD and PL.
  const uint8_t enable = read_u8(record, settings_at::sla_enable);
  const uint8_t language = out->language;
  table_set(table, 1, 0, "%s", text(out, text_value));
  table_set(table, 2, 0, "%s", text(out, text_estimate));
  table_set(table, 0, 1, "PD");
  table_set(table, 1, 1, "%s %s", format_fixed(read_fixed(record, settings_at::sla_pd)),
            time_unit_text(read_u8(record, settings_at::sla_pd_unit), language));
  table_set(table, 2, 1, "%s", enable_text(enable & 1u, language));
  table_set(table, 0, 2, "PDV");
  table_set(table, 1, 2, "%s %s", format_fixed(read_fixed(record, settings_at::sla_pdv)),
            time_unit_text(read_u8(record, settings_at::sla_pdv_unit), language));
  table_set(table, 2, 2, "%s", enable_text((enable >> 1) & 1u, language));
  table_set(table, 0, 3, "PL");
  table_set(table, 1, 3, "%s %s", format_fixed(read_fixed(record, settings_at::sla_pl)),
            time_unit_text(read_u8(record, settings_at::sla_pl_unit), language));
  table_set(table, 2, 3, "%s", enable_text((enable >> 2) & 1u, language));
  table_set(table, 0, 4, "BW");
  // The BW threshold takes a rate unit where the other three thresholds take a time unit.
  table_set(table, 1, 4, "%s %s", format_fixed(read_fixed(record, settings_at::sla_bw)),
            rate_unit_text(read_u8(record, settings_at::sla_bw_unit), language));
  table_set(table, 2, 4, "%s", enable_text((enable >> 3) & 1u, language));
  return table;
}

// The settings block of service k: frame, rate, addresses, VLAN tags, SLA settings.
void write_service_settings(byte_view record, unsigned k, report_output* out) {
  output_line(out, style_subheading, "%s %u", text(out, text_service), k);
  output_line(out, style_body, "%s %u %s", text(out, text_frame_size),
              unsigned(read_u16(record, settings_at::frame_size)), text(out, text_bytes));
  output_line(out, style_body, "%s %s %s", text(out, text_rate), format_fixed(read_fixed(record, settings_at::rate)),
              rate_unit_text(read_u8(record, settings_at::rate_unit), out->language));
  output_line(out, style_body, "%s", text(out, text_header));
  write_address_block(record, out, text_source, settings_at::src_ip, settings_at::src_mac,
                      settings_at::src_udp_port);
  write_address_block(record, out, text_destination, settings_at::dst_ip, settings_at::dst_mac,
                      settings_at::dst_udp_port);
  // A stored count above 8 is cut to 8, so a tag is never read past the tag array.
  unsigned vlan_count = read_u8(record, settings_at::vlan_count);
  if (vlan_count > max_vlan_tags) vlan_count = max_vlan_tags;
  for (unsigned j = 0; j < vlan_count; ++j) {
    // Tag j is a 16-bit id at 28 + 3j followed by a priority byte. For j = 7 the id is at 49 and
    // the priority at 51.
    const size_t tag_at = settings_at::vlan_tags + settings_at::vlan_tag_size * j;
    output_line(out, style_body, "%s %u", text(out, text_vlan_id), unsigned(read_u16(record, tag_at)));
    output_line(out, style_body, "%s %u", text(out, text_vlan_priority), unsigned(read_u8(record, tag_at + 2)));
  }
  empty_line(out);
  output_line(out, style_subheading, "%s", text(out, text_sla_settings));
  emit_table(out, sla_settings_table(record, out));
  empty_line(out);
}

// Totals, times and verdict of the whole test.
void write_overall_results(byte_view section, report_output* out) {
  empty_line(out);
  output_line(out, style_subheading, "%s", text(out, text_test_results));
  // Printed as "tx/rx", although rx_total lies first in the section.
  output_line(out, style_body, "%s %llu/%llu", text(out, text_tx_rx),
              static_cast<unsigned long long>(read_u64(section, section_at::tx_total)),
              static_cast<unsigned long long>(read_u64(section, section_at::rx_total)));
  output_line(out, style_body, "%s %u/%u", text(out, text_elapsed_remaining),
              unsigned(read_u32(section, section_at::elapsed)), unsigned(read_u32(section, section_at::remaining)));
  output_line(out, style_body, "%s %s", text(out, text_test_result),
              test_result_text(read_u8(section, section_at::result), out->language));
  empty_line(out);
  empty_line(out);
}

// Lost packets of one service. Undefined when nothing was sent or more came
// back than went out; the report then shows its no-value sign.
struct packet_loss {
  // False when the two fields below are not filled.
  bool known;
  unsigned long long count;
  double percentage;
};

packet_loss loss_of(byte_view record) {
  const uint64_t tx = read_u64(record, result_at::tx);
  const uint64_t rx = read_u64(record, result_at::rx);
  // tx of 0 would divide by zero, and rx above tx would wrap the unsigned difference. For tx 1000
  // and rx 990: lost 10, percentage 1.00.
  if (tx == 0 || rx > tx) return packet_loss{false, 0, 0};
  const uint64_t lost = tx - rx;
  // The hundredfold is taken in double: as a 64-bit product it would wrap for
  // losses above 2^64 / 100, and below 2^53 both give the same number.
  return packet_loss{true, static_cast<unsigned long long>(lost), double(lost) * 100.0 / double(tx)};
}

// The three leading columns that both summary tables share.
void set_service_columns(report_table* table, byte_view settings, unsigned k, const report_output* out) {
  // Row k holds service k; row 0 holds the headers set by set_service_headers.
  table_set(table, 0, k, "%d", int(k));
  table_set(table, 1, k, "%u", unsigned(read_u16(settings, settings_at::frame_size)));
  table_set(table, 2, k, "%s %s", format_fixed(read_fixed(settings, settings_at::rate)),
            rate_unit_text(read_u8(settings, settings_at::rate_unit), out->language));
}

// Headers of the three leading columns of both summary tables.
void set_service_headers(report_table* table, const report_output* out) {
  table_set(table, 0, 0, "%s", text(out, text_service));
  table_set(table, 1, 0, "%s", text(out, text_frame_size));
  table_set(table, 2, 0, "%s", text(out, text_rate));
}

// One row per service with its state, averages and loss; null when no table can be made.
report_table* summary_table(byte_view section, unsigned services, const report_output* out) {
  // Eight columns and one row per shown service plus the header row.
  report_table* table = table_create(8, services + 1);
  if (table == nullptr) return nullptr;
  set_service_headers(table, out);
  table_set(table, 3, 0, "%s", text(out, text_status));
  table_set(table, 4, 0, "PD %s", text(out, text_microseconds));
  table_set(table, 5, 0, "PDV %s", text(out, text_microseconds));
  table_set(table, 6, 0, "BW L2 %s", text(out, text_mbps));
  // table_set takes a format, so "%%" prints the header "PL %".
  table_set(table, 7, 0, "PL %%");
  for (unsigned k = 1; k <= services; ++k) {
    const byte_view result = result_record(section, k);
    set_service_columns(table, settings_record(section, k), k, out);
    // The state column reads the status byte, not the result byte that the SLA summary shows.
    table_set(table, 3, k, "%s", service_state_text(read_u8(result, result_at::status), out->language));
    table_set(table, 4, k, "%s", format_fixed(read_fixed(result, result_at::pd_avg)));
    table_set(table, 5, k, "%s", format_fixed(read_fixed(result, result_at::pdv_avg)));
    table_set(table, 6, k, "%s", format_fixed(read_fixed(result, result_at::bw_l2_avg)));
    const packet_loss loss = loss_of(result);
    if (loss.known)
      table_set(table, 7, k, "%.02f", loss.percentage);
    else
      table_set(table, 7, k, "%s", no_value_text);
  }
  return table;
}

// One row per service with its verdicts; null when no table can be made.
report_table* sla_summary_table(byte_view section, unsigned services, const report_output* out) {
  report_table* table = table_create(8, services + 1);
  if (table == nullptr) return nullptr;
  const uint8_t language = out->language;
  set_service_headers(table, out);
  table_set(table, 3, 0, "%s", text(out, text_result));
  table_set(table, 4, 0, "PD");
  table_set(table, 5, 0, "PDV");
  table_set(table, 6, 0, "BW");
  table_set(table, 7, 0, "PL");
  for (unsigned k = 1; k <= services; ++k) {
    const byte_view result = result_record(section, k);
    set_service_columns(table, settings_record(section, k), k, out);
    // The columns run PD, PDV, BW, PL, matching the headers above, while the result offsets lie in
    // the order PD, PDV, PL, BW.
    table_set(table, 3, k, "%s", test_result_text(read_u8(result, result_at::result), language));
    table_set(table, 4, k, "%s", test_result_text(read_u8(result, result_at::sla_pd_result), language));
    table_set(table, 5, k, "%s", test_result_text(read_u8(result, result_at::sla_pdv_result), language));
    table_set(table, 6, k, "%s", test_result_text(read_u8(result, result_at::sla_bw_result), language));
    table_set(table, 7, k, "%s", test_result_text(read_u8(result, result_at::sla_pl_result), language));
  }
  return table;
}

// One measured quantity of a service: label, then maximum, average, minimum.
void set_measurement_row(report_table* table, unsigned row, const char* label, byte_view record, size_t max_at,
                         size_t avg_at, size_t min_at, const char* unit) {
  // The columns run max, avg, min, although the record stores min first.
  table_set(table, 0, row, "%s", label);
  table_set(table, 1, row, "%s %s", format_fixed(read_fixed(record, max_at)), unit);
  table_set(table, 2, row, "%s %s", format_fixed(read_fixed(record, avg_at)), unit);
  table_set(table, 3, row, "%s %s", format_fixed(read_fixed(record, min_at)), unit);
}

// Delay, delay variation and bandwidth of one service; null when no table can be made.
report_table* measurement_table(byte_view record, const report_output* out) {
  // A header row plus five quantity rows; column 0 holds the labels.
  report_table* table = table_create(4, 6);
  if (table == nullptr) return nullptr;
  const char* microseconds = text(out, text_microseconds);
  const char* mbps = text(out, text_mbps);
  table_set(table, 1, 0, "%s", text(out, text_max));
  table_set(table, 2, 0, "%s", text(out, text_avg));
  table_set(table, 3, 0, "%s", text(out, text_min));
  set_measurement_row(table, 1, "PD", record, result_at::pd_max, result_at::pd_avg, result_at::pd_min, microseconds);
  set_measurement_row(table, 2, "PDV", record, result_at::pdv_max, result_at::pdv_avg, result_at::pdv_min,
                      microseconds);
  set_measurement_row(table, 3, "BW L1", record, result_at::bw_l1_max, result_at::bw_l1_avg, result_at::bw_l1_min,
                      mbps);
  set_measurement_row(table, 4, "BW L2", record, result_at::bw_l2_max, result_at::bw_l2_avg, result_at::bw_l2_min,
                      mbps);
  set_measurement_row(table, 5, "BW_L3", record, result_at::bw_l3_max, result_at::bw_l3_avg, result_at::bw_l3_min,
                      mbps);
  return table;
}

// One SLA check of a service: label, threshold, judged value, verdict.
void set_sla_row(report_table* table, unsigned row, const char* label, byte_view record, size_t limit_at,
                 size_t value_at, size_t result_at, const char* unit, const report_output* out) {
  table_set(table, 0, row, "%s", label);
  // The threshold sits at the higher offset, yet it is shown before the judged value.
  table_set(table, 1, row, "%s %s", format_fixed(read_fixed(record, limit_at)), unit);
  table_set(table, 2, row, "%s %s", format_fixed(read_fixed(record, value_at)), unit);
  table_set(table, 3, row, "%s", test_result_text(read_u8(record, result_at), out->language));
}

// The SLA checks of one service; null when no table can be made.
report_table* sla_table(byte_view record, const report_output* out) {
  // A header row plus four check rows; the PL row uses "%" as its unit.
  report_table* table = table_create(4, 5);
  if (table == nullptr) return nullptr;
  const char* microseconds = text(out, text_microseconds);
  const char* mbps = text(out, text_mbps);
  table_set(table, 1, 0, "%s", text(out, text_sla));
  table_set(table, 2, 0, "%s", text(out, text_value));
  table_set(table, 3, 0, "%s", text(out, text_result));
  set_sla_row(table, 1, "PD", record, result_at::sla_pd_limit, result_at::sla_pd_value, result_at::sla_pd_result,
              microseconds, out);
  set_sla_row(table, 2, "PDV", record, result_at::sla_pdv_limit, result_at::sla_pdv_value,
              result_at::sla_pdv_result, microseconds, out);
  set_sla_row(table, 3, "BW L2", record, result_at::sla_bw_limit, result_at::sla_bw_value,
              result_at::sla_bw_result, mbps, out);
  // "%" goes in as an argument, not inside the format, so it needs no doubling.
  set_sla_row(table, 4, "PL", record, result_at::sla_pl_limit, result_at::sla_pl_value, result_at::sla_pl_result,
              "%", out);
  return table;
}

// "PL <lost> packets (<percentage> %)", or the no-value sign in both places.
void write_loss_line(byte_view record, report_output* out) {
  const packet_loss loss = loss_of(record);
  // The literal percent sign is written "%%" because it sits in the format.
  if (loss.known)
    output_line(out, style_body, "PL %llu %s (%.02f %%)", loss.count, text(out, text_packets), loss.percentage);
  else
    output_line(out, style_body, "PL %s %s (%s %%)", no_value_text, text(out, text_packets), no_value_text);
}

// The result block of service k: counts, times, loss, state and its two tables.
void write_service_result(byte_view record, unsigned k, report_output* out) {
  empty_line(out);
  output_line(out, style_subheading, "%s %u", text(out, text_service), k);
  // These counts are labelled as bytes, while the loss line computed from the same fields speaks
  // of packets.
  output_line(out, style_body, "%s %llu / %llu %s", text(out, text_tx_rx),
              static_cast<unsigned long long>(read_u64(record, result_at::tx)),
              static_cast<unsigned long long>(read_u64(record, result_at::rx)), text(out, text_bytes));
  output_line(out, style_body, "%s %u/%u", text(out, text_elapsed_remaining),
              unsigned(read_u32(record, result_at::elapsed)), unsigned(read_u32(record, result_at::remaining)));
  write_loss_line(record, out);
  output_line(out, style_body, "%s %s", text(out, text_test_result),
              service_state_text(read_u8(record, result_at::status), out->language));
  empty_line(out);
  emit_table(out, measurement_table(record, out));
  empty_line(out);
  output_line(out, style_subheading, "%s %u SLA", text(out, text_service), k);
  emit_table(out, sla_table(record, out));
}

}  // namespace

// Only saved_time is read from the section; the rest is fixed text in the report's language.
// Always returns 0.
int report_1_title(byte_view section, report_output* out) {
  output_line(out, style_heading, "%s", text(out, text_title_0));
  output_line(out, style_heading, "%s", text(out, text_title_1));
  output_line(out, style_heading, "%s", text(out, text_title_2));
  empty_line(out);
  empty_line(out);
  output_line(out, style_body, "%s %s", text(out, text_report_saved),
              format_time(read_u32(section, section_at::saved_time)));
  // Writes every text entry from text_object to text_comments in turn, so those entries must stay
  // consecutive in the text enumeration.
  for (int entry = text_object; entry <= text_comments; ++entry) output_line(out, style_body, "%s", text(out, entry));
  empty_line(out);
  empty_line(out);
  empty_line(out);
  return 0;
}

// The order is: test information, the settings of each shown service, overall results, the
// summary, the SLA summary, then the results of each shown service. Always returns 0; failures
// show through the output.
int report_1_parse(byte_view section, report_output* out) {
  LOG_DEBUG("Order 870");
  const unsigned services = shown_services(section);
  write_test_information(section, out);
  for (unsigned k = 1; k <= services; ++k) write_service_settings(settings_record(section, k), k, out);
  write_overall_results(section, out);

  output_line(out, style_subheading, "%s", text(out, text_summary));
  // The table is built before the empty line is written and emitted after it. A table that could
  // not be made still fails the report.
  report_table* summary = summary_table(section, services, out);
  empty_line(out);
  emit_table(out, summary);
  empty_line(out);

  output_line(out, style_subheading, "%s", text(out, text_sla_summary));
  report_table* sla_summary = sla_summary_table(section, services, out);
  empty_line(out);
  emit_table(out, sla_summary);

  // Uses the same cut service count as the settings blocks and both summaries.
  for (unsigned k = 1; k <= services; ++k) write_service_result(result_record(section, k), k, out);
  return 0;
}

// The service test report: its title page and body as TXT bytes, and the
// PDF of a full ten-service report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_runner.h"
#include "order870_builder.h"
#include "output.h"
#include "report_1.h"
#include "report_probe.h"

namespace {

using fixture::order870_section;

// Title page and body of one section, written straight through the output
// dispatcher into a TXT file, as the report states do.
std::string render_txt(const order870_section& section, uint8_t language = 0) {
  // Builds the raw section bytes, then routes output to a TXT file only, with the language code 0
  // for English or 1 for Russian. `path` is declared before `out` and outlives it, because
  // `out.txt_path` borrows its buffer through c_str().
  const fixture::bytes bytes = fixture::order870(section);
  fixture::temp_dir dir;
  const std::string path = dir.file("report.txt");
  report_output out{};
  out.txt_path = path.c_str();
  out.flags = output_txt_selected;
  out.language = language;
  // On an open failure it returns a marker that no expected text or line matches, so the calling
  // test fails on its comparison instead of reading a missing file.
  if (output_open(&out) != 0) return "<open failed>";
  const byte_view view{bytes.data(), bytes.size()};
  // The title page is written before the body, as in the report. EXPECT is used rather than ASSERT
  // so that a failing step still reaches output_close and returns whatever was written.
  EXPECT_EQ(report_1_title(view, &out), 0);
  EXPECT_EQ(report_1_parse(view, &out), 0);
  output_close(&out);
  return fixture::read_text(path);
}

// Splits on '\n' and keeps empty lines. Any text after the last newline is dropped, and an empty
// input gives no lines. For example, "a\n\nb\n" gives {"a", "", "b"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

// The cells of a TXT table row: cells are padded with three blanks or more,
// and no cell text holds more than one blank in a row.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (start < line.size()) {
    size_t gap = line.find("   ", start);
    if (gap == std::string::npos) gap = line.size();
    cells.push_back(line.substr(start, gap - start));
    start = line.find_first_not_of(' ', gap);
    if (start == std::string::npos) break;
  }
  return cells;
}

// This is an exact whole-line match, so a label that is only a prefix of a longer line does not
// count.
bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  for (const std::string& l : lines)
    if (l == line) return true;
  return false;
}

// Rows are compared cell by cell, so column widths and padding do not matter. The number of cells
// must still match exactly.
bool has_row(const std::vector<std::string>& lines, const std::vector<std::string>& row) {
  for (const std::string& l : lines)
    if (cells_of(l) == row) return true;
  return false;
}

// Each match adds the bool converted to 1.
size_t count_lines(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

// One service with two VLAN tags, mixed SLA switches and verdicts, a lost
// percent of packets and one missing measurement.
order870_section golden_section() {
  // Starts from the fixture defaults and changes only what the golden text needs. The SLA enable
  // bits are PD = bit 0, PDV = bit 1, PL = bit 2 and BW = bit 3, so 0x05 enables PD and PL. PDV
  // unit 1 prints "us". With the default TX of 1000 shown in the report, rx 990 loses 10 packets,
  // which is 1.00 %. Verdict code 1 is "Not passed" and code 5 is "Off".
  order870_section s;
  s.result = 1;
  fixture::service_settings& settings = s.settings[0];
  settings.vlan_count = 2;
  settings.vlan_tags[0] = {100, 3};
  settings.vlan_tags[1] = {200, 5};
  settings.sla_enable = 0x05;
  settings.sla_pdv_unit = 1;
  fixture::service_result& result = s.results[0];
  result.rx = 990;
  result.bw_l3_min = fixture::no_value_low;
  result.sla_pdv_result = 1;
  result.sla_bw_result = 5;
  result.result = 1;
  return s;
}

// Tables pad each column to its widest cell plus three blanks. "Rate" is padded to the 14
// characters of "100.00000 Mbps" plus 3, which is 17. The English MAC label carries two blanks.
const char* const golden_english_report =
    "Order 870 test report\n"
    "\n"
    "\n"
    "\n"
    "\n"
    "Report saved Tue Nov 14 22:15:00 2023\n"
    "Object\n"
    "Organization\n"
    "Position\n"
    "Full name\n"
    "Comments\n"
    "\n"
    "\n"
    "\n"
    "Test info\n"
    "Test started Tue Nov 14 22:13:20 2023\n"
    "Test finished Tue Nov 14 22:14:20 2023\n"
    "\n"
    "Settings\n"
    "Duration 60 s\n"
    "Number of services 1\n"
    "\n"
    "Topology\n"
    "Transmitter port Port A (1000 Mbps)\n"
    "Receiver port Port remote (1000 Mbps)\n"
    "Remote IP 010.000.000.001\n"
    "\n"
    "Service 1\n"
    "Frame size 512 B\n"
    "Rate 100.00000 Mbps\n"
    "Header\n"
    "Source\n"
    "IP Address 192.168.001.010\n"
    "MAC address  00:1A:2B:3C:4D:5E\n"
    "UDP port 5000\n"
    "\n"
    "Destination\n"
    "IP Address 192.168.001.020\n"
    "MAC address  00:1A:2B:3C:4D:5F\n"
    "UDP port 5001\n"
    "\n"
    "VLAN id 100\n"
    "VLAN pri 3\n"
    "VLAN id 200\n"
    "VLAN pri 5\n"
    "\n"
    "SLA settings\n"
    "      Value           Estimate   \n"
    "PD    10.00000 ms     Enable     \n"
    "PDV   2.00000 us      Disable    \n"
    "PL    0.50000 ms      Enable     \n"
    "BW    95.00000 Mbps   Disable    \n"
    "\n"
    "\n"
    "Test results\n"
    "TX/RX 3001/3000\n"
    "Elapsed/Remaining 60/0\n"
    "Test result Not passed\n"
    "\n"
    "\n"
    "Summary\n"
    "\n"
    "Service   Frame size   Rate             Status   PD us       PDV us    BW L2 Mbps   PL %   \n"
    "1         512          100.00000 Mbps   End      150.00000   2.50000   96.50000     1.00   \n"
    "\n"
    "SLA summary\n"
    "\n"
    "Service   Frame size   Rate             Result       PD       PDV          BW    PL       \n"
    "1         512          100.00000 Mbps   Not passed   Passed   Not passed   Off   Passed   \n"
    "\n"
    "Service 1\n"
    "TX/RX 1000 / 990 B\n"
    "Elapsed/Remaining 60/0\n"
    "PL 10 packets (1.00 %)\n"
    "Test result End\n"
    "\n"
    "        Max              Avg             Min             \n"
    "PD      200.00000 us     150.00000 us    100.00000 us    \n"
    "PDV     5.00000 us       2.50000 us      1.00000 us      \n"
    "BW L1   100.00000 Mbps   99.00000 Mbps   98.00000 Mbps   \n"
    "BW L2   97.00000 Mbps    96.50000 Mbps   96.00000 Mbps   \n"
    "BW_L3   95.00000 Mbps    94.50000 Mbps   --.-- Mbps      \n"
    "\n"
    "Service 1 SLA\n"
    "        SLA              Value           Result       \n"
    "PD      10000.00000 us   150.00000 us    Passed       \n"
    "PDV     2000.00000 us    2.50000 us      Not passed   \n"
    "BW L2   95.00000 Mbps    96.50000 Mbps   Off          \n"
    "PL      0.50000 %        0.00000 %       Passed       \n"
    ;

// Any change in label, spacing, blank lines or section order breaks this byte-for-byte comparison.
TEST(ServiceReport, EnglishReportMatchesByteForByte) {
  EXPECT_EQ(render_txt(golden_section()), golden_english_report);
}

// One targeted check. `change` edits a default section, then the rendered TXT is searched for the
// expected lines and rows.
struct report_case {
  const char* name;
  std::function<void(order870_section&)> change;
  std::vector<std::string> lines;                 // each must appear as a whole line
  std::vector<std::vector<std::string>> rows;     // each must appear as a table row
  // Each entry must not appear anywhere as a whole line; this shows that output stops where it
  // should.
  std::vector<std::string> absent_lines;
};

// Loss is TX minus RX with a percentage to two places. Zero TX or RX above TX prints "--.--". The
// 2^62 case yields 100.00 %, even though a loss times one hundred does not fit in 64 bits. Counts
// print as unsigned 64-bit values.
const report_case report_cases[] = {
    {"loss of one percent",
     [](order870_section& s) { s.results[0].rx = 990; },
     {"PL 10 packets (1.00 %)"},
     {{"1", "512", "100.00000 Mbps", "End", "150.00000", "2.50000", "96.50000", "1.00"}},
     {}},
    {"no loss",
     [](order870_section&) {},
     {"PL 0 packets (0.00 %)", "TX/RX 1000 / 1000 B"},
     {{"1", "512", "100.00000 Mbps", "End", "150.00000", "2.50000", "96.50000", "0.00"}},
     {}},
    {"nothing sent",
     [](order870_section& s) { s.results[0].tx = 0; s.results[0].rx = 0; },
     {"PL --.-- packets (--.-- %)"},
     {{"1", "512", "100.00000 Mbps", "End", "150.00000", "2.50000", "96.50000", "--.--"}},
     {}},
    {"more received than sent",
     [](order870_section& s) { s.results[0].tx = 10; s.results[0].rx = 11; },
     {"PL --.-- packets (--.-- %)", "TX/RX 10 / 11 B"},
     {{"1", "512", "100.00000 Mbps", "End", "150.00000", "2.50000", "96.50000", "--.--"}},
     {}},
    {"counts past 2^63",
     [](order870_section& s) { s.results[0].tx = UINT64_MAX; s.results[0].rx = UINT64_MAX - 1; },
     {"TX/RX 18446744073709551615 / 18446744073709551614 B", "PL 1 packets (0.00 %)"},
     {},
     {}},
    {"a loss whose hundredfold exceeds 64 bits",
     [](order870_section& s) { s.results[0].tx = uint64_t(1) << 62; s.results[0].rx = 0; },
     {"PL 4611686018427387904 packets (100.00 %)"},
     {{"1", "512", "100.00000 Mbps", "End", "150.00000", "2.50000", "96.50000", "100.00"}},
     {}},
    {"overall totals print the field at 3426 first",
     [](order870_section& s) { s.tx_total = UINT64_MAX; s.rx_total = 5; s.elapsed = 7; s.remaining = 4000000000u; },
     {"TX/RX 18446744073709551615/5", "Elapsed/Remaining 7/4000000000"},
     {},
     {}},
    {"no-value sentinels with and without units",
     [](order870_section& s) {
       // Both no-value sentinels print "--.--". Where the field carries a unit, the unit stays, as
       // in "Rate --.-- Mbps" and "--.-- us". In the summary row the unit is dropped. The
       // SLA-table limit comes from the results record, not from the settings.
       s.settings[0].rate = fixture::no_value_high;
       s.settings[0].sla_pd = fixture::no_value_low;
       s.settings[0].sla_bw = fixture::no_value_high;
       s.results[0].pd_avg = fixture::no_value_low;
       s.results[0].bw_l2_avg = fixture::no_value_high;
       s.results[0].pdv_max = fixture::no_value_low;
       s.results[0].sla_pl_value = fixture::no_value_low;
       s.results[0].sla_bw_limit = fixture::no_value_high;
     },
     {"Rate --.-- Mbps"},
     {{"PD", "--.-- ms", "Enable"},
      {"BW", "--.-- Mbps", "Enable"},
      {"1", "512", "--.-- Mbps", "End", "--.--", "2.50000", "--.--", "0.00"},
      {"PD", "200.00000 us", "--.-- us", "100.00000 us"},
      {"PDV", "--.-- us", "2.50000 us", "1.00000 us"},
      {"PL", "0.50000 %", "--.-- %", "Passed"},
      {"BW L2", "--.-- Mbps", "96.50000 Mbps", "Passed"}},
     {}},
    {"rate units and the out-of-table code",
     [](order870_section& s) {
       // Rate and BW unit codes are 0 = %, 1 = Kbps and 2 = Mbps; the BW code 3 and the rate code
       // 200 print "?". Service 4's rate unit is overwritten with 200, so the rate case for code 3
       // is not exercised.
       s.service_count = 4;
       for (int k = 0; k < 4; ++k) s.settings[k].rate_unit = uint8_t(k);
       s.settings[3].rate_unit = 200;
       s.settings[0].sla_bw_unit = 0;
       s.settings[1].sla_bw_unit = 1;
       s.settings[2].sla_bw_unit = 3;
     },
     {"Rate 100.00000 %", "Rate 100.00000 Kbps", "Rate 100.00000 Mbps", "Rate 100.00000 ?"},
     {{"BW", "95.00000 %", "Enable"}, {"BW", "95.00000 Kbps", "Enable"}, {"BW", "95.00000 ?", "Enable"},
      {"4", "512", "100.00000 ?", "End", "150.00000", "2.50000", "96.50000", "0.00"}},
     {}},
    {"time units, the threshold of loss among them",
     [](order870_section& s) {
       // Time unit codes are 0 = ms and 1 = us, and 2 prints "?". The loss threshold uses this
       // same time-unit table in the settings table, although the per-service SLA table shows PL
       // in %.
       s.settings[0].sla_pd_unit = 1;
       s.settings[0].sla_pdv_unit = 2;
       s.settings[0].sla_pl_unit = 1;
     },
     {},
     {{"PD", "10.00000 us", "Enable"}, {"PDV", "2.00000 ?", "Enable"}, {"PL", "0.50000 us", "Enable"}},
     {}},
    {"enable bits, the upper four ignored",
     [](order870_section& s) { s.settings[0].sla_enable = 0xFA; },
     {},
     {{"PD", "10.00000 ms", "Disable"}, {"PDV", "2.00000 ms", "Enable"}, {"PL", "0.50000 ms", "Disable"},
      {"BW", "95.00000 Mbps", "Enable"}},
     {}},
    {"service states",
     [](order870_section& s) {
       // Status codes run 0 End, 1 Failed, 2 Cancelled, 3 Pending, 4 Running and 5 Configured; 6
       // prints "?". Service k + 1 shows code k.
       s.service_count = 7;
       for (int k = 0; k < 7; ++k) s.results[k].status = uint8_t(k);
     },
     {"Test result End", "Test result Failed", "Test result Cancelled", "Test result Pending",
      "Test result Running", "Test result Configured", "Test result ?"},
     {{"6", "512", "100.00000 Mbps", "Configured", "150.00000", "2.50000", "96.50000", "0.00"},
      {"7", "512", "100.00000 Mbps", "?", "150.00000", "2.50000", "96.50000", "0.00"}},
     {}},
    {"verdicts of the services and their checks",
     [](order870_section& s) {
       // The offsets give every service a different mix of codes. For service 3 (k = 2) the result
       // is 2 Cancelled, PD 3 Pending, PDV 4 Running, BW 5 Off and PL 6 "?". Because the SLA-table
       // rows are each searched over the whole report, they can match different services: PD "Off"
       // comes from k = 4, and the other three rows come from k = 5.
       s.service_count = 7;
       for (int k = 0; k < 7; ++k) {
         s.results[k].result = uint8_t(k);
         s.results[k].sla_pd_result = uint8_t((k + 1) % 7);
         s.results[k].sla_pdv_result = uint8_t((k + 2) % 7);
         s.results[k].sla_bw_result = uint8_t((k + 3) % 7);
         s.results[k].sla_pl_result = uint8_t((k + 4) % 7);
       }
     },
     {},
     {{"1", "512", "100.00000 Mbps", "Passed", "Not passed", "Cancelled", "Pending", "Running"},
      {"3", "512", "100.00000 Mbps", "Cancelled", "Pending", "Running", "Off", "?"},
      {"6", "512", "100.00000 Mbps", "Off", "?", "Passed", "Not passed", "Cancelled"},
      {"7", "512", "100.00000 Mbps", "?", "Passed", "Not passed", "Cancelled", "Pending"},
      {"PD", "10000.00000 us", "150.00000 us", "Off"},
      {"PDV", "2000.00000 us", "2.50000 us", "Passed"},
      {"BW L2", "95.00000 Mbps", "96.50000 Mbps", "Not passed"},
      {"PL", "0.50000 %", "0.00000 %", "Cancelled"}},
     {}},
    {"overall verdict out of its table",
     [](order870_section& s) { s.result = 6; },
     {"Test result ?"},
     {},
     {}},
    {"port names",
     [](order870_section& s) { s.tx_port = 7; s.rx_port = 8; s.link_speed = 65535; },
     {"Transmitter port Port 4 (65535 Mbps)", "Receiver port Port unknow (65535 Mbps)"},
     {},
     {}},
    {"port ids without a name",
     [](order870_section& s) { s.tx_port = 0; s.rx_port = 3; },
     {"Transmitter port Port unknow (1000 Mbps)", "Receiver port Port unknow (1000 Mbps)"},
     {},
     {}},
    {"times from 2^31 up are dates after 2038",
     [](order870_section& s) { s.saved_time = 0xFFFFFFFFu; s.start_time = 0x80000000u; s.finish_time = 0; },
     {"Report saved Sun Feb  7 06:28:15 2106", "Test started Tue Jan 19 03:14:08 2038",
      "Test finished Thu Jan  1 00:00:00 1970"},
     {},
     {}},
    {"eight VLAN tags",
     [](order870_section& s) {
       // Tag j gets id 4095 − j and priority j, so the first tag is 4095/0 and the last is 4088/7.
       s.settings[0].vlan_count = 8;
       for (int j = 0; j < 8; ++j) s.settings[0].vlan_tags[j] = {uint16_t(4095 - j), uint8_t(j)};
     },
     {"VLAN id 4095", "VLAN pri 0", "VLAN id 4088", "VLAN pri 7"},
     {},
     {}},
    {"a VLAN count past the array shows eight tags",
     [](order870_section& s) {
       // Only eight tags are filled, and the count of 255 is far past them. The expected ids 10
       // through 17 and the absent "VLAN id 0" show that printing stops after the eighth tag.
       s.settings[0].vlan_count = 255;
       for (int j = 0; j < 8; ++j) s.settings[0].vlan_tags[j] = {uint16_t(10 + j), 1};
     },
     {"VLAN id 10", "VLAN id 17"},
     {},
     {"VLAN id 0"}},
    {"ten services use the last records in full",
     [](order870_section& s) {
       // Index 9 is the last record. A negative fixed-point rate prints with its sign. TX 2000 and
       // RX 1000 lose 1000 packets, which is 50.00 %. Enable bits 0x08 select BW alone, so PD
       // shows Disable. Status 4 is Running, and verdict 3 Pending appears in the SLA summary.
       s.service_count = 10;
       s.settings[9].frame_size = 9000;
       s.settings[9].rate = fixture::fixed_of(-1.5);
       s.settings[9].sla_enable = 0x08;
       s.results[9].tx = 2000;
       s.results[9].rx = 1000;
       s.results[9].status = 4;
       s.results[9].result = 3;
       s.results[9].bw_l3_max = fixture::fixed_of(12.75);
       s.results[9].sla_bw_result = 2;
     },
     {"Service 10", "Frame size 9000 B", "Rate -1.50000 Mbps", "Service 10 SLA", "PL 1000 packets (50.00 %)",
      "TX/RX 2000 / 1000 B", "Test result Running", "Number of services 10"},
     {{"10", "9000", "-1.50000 Mbps", "Running", "150.00000", "2.50000", "96.50000", "50.00"},
      {"10", "9000", "-1.50000 Mbps", "Pending", "Passed", "Passed", "Cancelled", "Passed"},
      {"BW_L3", "12.75000 Mbps", "94.50000 Mbps", "94.00000 Mbps"},
      {"PD", "10.00000 ms", "Disable"}},
     {"Service 11"}},
    {"a service count past the arrays shows ten services",
     [](order870_section& s) { s.service_count = 200; },
     {"Number of services 200", "Service 10", "Service 10 SLA"},
     {{"10", "512", "100.00000 Mbps", "End", "150.00000", "2.50000", "96.50000", "0.00"}},
     {"Service 11", "Service 11 SLA"}},
};

// Each case starts from a fresh default section, so changes never carry over. SCOPED_TRACE tags
// every failure with the case name.
TEST(ServiceReport, TargetedLinesAndCells) {
  for (const report_case& c : report_cases) {
    SCOPED_TRACE(c.name);
    order870_section section;
    c.change(section);
    const std::vector<std::string> lines = lines_of(render_txt(section));
    for (const std::string& line : c.lines) EXPECT_TRUE(has_line(lines, line)) << line;
    for (const std::vector<std::string>& row : c.rows) {
      std::string joined;
      // Wrapping cells in brackets makes empty cells and inner blanks visible in the failure
      // message.
      for (const std::string& cell : row) joined += "[" + cell + "]";
      EXPECT_TRUE(has_row(lines, row)) << joined;
    }
    for (const std::string& line : c.absent_lines) EXPECT_FALSE(has_line(lines, line)) << line;
  }
}

// With ten services the settings blocks repeat ten times. "Service 10" appears once as a settings
// heading and once as a result heading, and its SLA block appears exactly once.
TEST(ServiceReport, ServiceBlocksRepeatOncePerShownService) {
  order870_section section;
  section.service_count = 10;
  const std::vector<std::string> lines = lines_of(render_txt(section));
  EXPECT_EQ(count_lines(lines, "SLA settings"), 10u);
  EXPECT_EQ(count_lines(lines, "Service 10"), 2u);  // settings block and result block
  EXPECT_EQ(count_lines(lines, "Service 10 SLA"), 1u);
  EXPECT_EQ(count_lines(lines, "Header"), 10u);
}

// With no services, both tables keep only their header rows, and nothing follows the SLA summary
// header. Column widths shrink to the header text plus three blanks, as in "Rate   " instead of
// the 17-wide column.
TEST(ServiceReport, NoServicesLeavesHeaderRowsOnly) {
  order870_section section;
  section.service_count = 0;
  const std::string text = render_txt(section);
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "Number of services 0"));
  EXPECT_FALSE(has_line(lines, "Service 1"));
  EXPECT_FALSE(has_line(lines, "SLA settings"));
  const std::string tail =
      "Test results\n"
      "TX/RX 3001/3000\n"
      "Elapsed/Remaining 60/0\n"
      "Test result Passed\n"
      "\n"
      "\n"
      "Summary\n"
      "\n"
      "Service   Frame size   Rate   Status   PD us   PDV us   BW L2 Mbps   PL %   \n"
      "\n"
      "SLA summary\n"
      "\n"
      "Service   Frame size   Rate   Result   PD   PDV   BW   PL   \n";
  // Without this guard, a short text would make size() − tail.size() wrap around, and substr would
  // throw std::out_of_range instead of failing the test.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// The default section has no VLAN tags. The empty line that normally ends the VLAN block still
// follows the destination block's own empty line, which gives two empty lines in a row.
TEST(ServiceReport, NoVlanTagsGiveTwoEmptyLinesBeforeTheSlaSettings) {
  const std::string text = render_txt(order870_section{});
  EXPECT_NE(text.find("UDP port 5001\n\n\nSLA settings\n"), std::string::npos);
  EXPECT_EQ(text.find("VLAN"), std::string::npos);
}

// The language code 1 selects Russian labels, while the dates keep their English form. The limit's
// integer part, INT32_MIN, makes the widest number the report can print: "-2147483648.00000".
TEST(ServiceReport, RussianTitlePageAndWidestCell) {
  order870_section section;
  section.results[0].sla_bw_limit = fixture::fixed_pair{INT32_MIN, 513};
  const std::string text = render_txt(section, 1);
  const std::string title =
      "Отчет о результатах тестирования в соответствии с Приказом\n"
      "№870 Министерства цифрового развития, связи и массовых\n"
      "коммуникаций Российской Федерации\n"
      "\n"
      "\n"
      "Дата создания отчёта Tue Nov 14 22:15:00 2023\n"
      "Объект\n"
      "Организация\n"
      "Должность\n"
      "Ф.И.О.\n"
      "Комментарий\n"
      "\n"
      "\n"
      "\n"
      "Информация о тесте\n";
  // Only the title page is compared in full; the rest is checked by single lines. Note that the
  // Russian MAC label is followed by one blank.
  EXPECT_EQ(text.substr(0, title.size()), title);
  const std::vector<std::string> lines = lines_of(text);
  EXPECT_TRUE(has_line(lines, "MAC-адрес 00:1A:2B:3C:4D:5E"));
  EXPECT_TRUE(has_line(lines, "Порт отправителя Порт A (1000 Мбит/с)"));
  EXPECT_TRUE(has_line(lines, "PL 0 пакетов (0.00 %)"));
  // 29 bytes, the longest cell the report can make: it must not be cut.
  EXPECT_TRUE(has_row(lines, {"BW L2", "-2147483648.00000 Мбит/с", "96.50000 Мбит/с", "Пройден"}));
}

// Frame sizes run 64, 164 and so on up to 964, and VLAN counts cycle 0, 1, 2. Service k + 1 loses
// k packets out of the default TX.
order870_section ten_services() {
  order870_section s;
  s.service_count = 10;
  for (int k = 0; k < 10; ++k) {
    s.settings[k].frame_size = uint16_t(64 + 100 * k);
    s.settings[k].vlan_count = uint8_t(k % 3);
    s.results[k].rx = 1000 - uint64_t(k);
  }
  return s;
}

// This runs the whole conversion from an input file rather than calling report_1 directly. Log
// level 1 makes the module and report names appear in the log.
TEST(ServiceReport, ConversionWritesTitleThenDeviceInformationThenBody) {
  fixture::temp_dir dir;
  fixture::write_file(dir.file("in.rbf"), fixture::order870_file(golden_section()).build());
  fixture::conversion request;
  request.source = dir.file("in.rbf");
  request.txt = dir.file("out.txt");
  request.log_level = 1;
  const fixture::conversion_result result = fixture::run_conversion(request);
  ASSERT_EQ(result.status, 0);
  EXPECT_TRUE(fixture::log_contains(result, "report_1"));
  EXPECT_TRUE(fixture::log_contains(result, "Order 870"));
  const std::string text = fixture::read_text(request.txt);
  const std::string golden = golden_english_report;
  // The golden text splits at "Test info": everything before it is the title page, and the rest is
  // the body.
  const size_t body_at = golden.find("Test info\n");
  const std::string title = golden.substr(0, body_at);
  const std::string body = golden.substr(body_at);
  // The device information stands between the two, written by its own module.
  ASSERT_GT(text.size(), golden.size());
  EXPECT_EQ(text.substr(0, title.size()), title);
  EXPECT_EQ(text.substr(text.size() - body.size()), body);
  // The device block is the bytes in between. Its length is the surplus over the golden text,
  // which the ASSERT_GT above guarantees is positive. rfind(…, 0) == 0 checks that the block
  // starts with the heading.
  const std::string device = text.substr(title.size(), text.size() - golden.size());
  EXPECT_EQ(device.rfind("Device info\n", 0), 0u) << device;
}

// An item that does not reach the report fails the section it belongs to: the
// title page, the device information or the body; the run ends there and
// saves no PDF. The item after progress call `after` is refused; a PDF does
// not refuse an empty line, which opens no text object.
TEST(ServiceReport, AFailedItemFailsItsSection) {
  // title_items is the number of title-page lines, one progress call each.
  const std::string golden = golden_english_report;
  const std::string title = golden.substr(0, golden.find("Test info\n"));
  const int title_items = int(std::count(title.begin(), title.end(), '\n'));
  const int device_items = 11;
  struct item_case {
    const char* name;
    int after;
    fixture::refusing_writer writer;
    const char* logged;
    const char* not_logged;
  };
  // With `after` = 5, the refused item is the sixth title line, "Report saved …". Items 2 to 5 are
  // empty, and a PDF would pass them. The TXT case can refuse item 2, which is an empty line. The
  // +2 offsets land inside the device block and inside the body.
  const item_case cases[] = {
      {"title line", 5, fixture::refusing_writer::pdf, "Can't parse section report", "of meta section"},
      {"device line", title_items + 2, fixture::refusing_writer::pdf, "Can't parse section meta", "Order 870"},
      {"body line", title_items + device_items + 2, fixture::refusing_writer::pdf, "Can't parse section report",
       "Can't save report"},
      {"title line of a TXT", 1, fixture::refusing_writer::txt, "Can't parse section report", "of meta section"},
      {"body line of a TXT", title_items + device_items + 2, fixture::refusing_writer::txt,
       "Can't parse section report", "Can't save report"},
  };
  for (const item_case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::temp_dir dir;
    fixture::write_file(dir.file("in.rbf"), fixture::order870_file(golden_section()).build());
    // progress_calls equal to `after` shows that the run reported no progress after the refused
    // item.
    const fixture::refused_item_run run = fixture::convert_refusing_item(dir.file("in.rbf"), dir, c.after, c.writer);
    EXPECT_EQ(run.result.status, -1);
    EXPECT_EQ(run.result.progress_calls, c.after);
    // Each case checks for its own section's message and for the absence of a later stage's
    // message, so the run is seen to stop at the failing section.
    EXPECT_TRUE(fixture::log_contains(run.result, c.logged));
    EXPECT_FALSE(fixture::log_contains(run.result, c.not_logged));
    EXPECT_FALSE(fixture::log_contains(run.result, "Can't save report"));
    EXPECT_FALSE(run.pdf_left);
  }
}

TEST(ServiceReport, TenServicePdfPagesAndText) {
  fixture::temp_dir dir;
  fixture::write_file(dir.file("in.rbf"), fixture::order870_file(ten_services()).build());
  fixture::conversion request;
  request.source = dir.file("in.rbf");
  request.pdf = dir.file("out.pdf");
  request.txt = dir.file("out.txt");
  const fixture::conversion_result result = fixture::run_conversion(request);
  ASSERT_EQ(result.status, 0);

  EXPECT_TRUE(fixture::pdf_is_valid(request.pdf));
  // Asserting at least one page keeps the page loop below from passing vacuously on an empty
  // document.
  const int pages = fixture::pdf_page_count(request.pdf);
  ASSERT_GT(pages, 0);
  EXPECT_EQ(pages, 13);  // 44 body lines or 35 table rows to a page
  const std::vector<std::pair<std::string, bool>> fonts = fixture::pdf_fonts(request.pdf);
  EXPECT_FALSE(fonts.empty());
  // Every font the PDF lists must be embedded, and each failure names the font.
  for (const auto& [name, embedded] : fonts) EXPECT_TRUE(embedded) << name;

  // Every page ends with its own number; together the pages carry every
  // line of the text report that is not a table row, in the same order.
  std::string all_pages;
  for (int page = 1; page <= pages; ++page) {
    const std::string n = std::to_string(page);
    std::string text = fixture::pdf_text(request.pdf, page, false);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f')) text.pop_back();
    const size_t last_line_at = text.rfind('\n');
    // A page with no newline is a single line, so the whole text is compared with the page number.
    EXPECT_EQ(text.substr(last_line_at == std::string::npos ? 0 : last_line_at + 1), n) << "page " << n;
    all_pages += text + "\n";
  }
  size_t search_from = 0;
  for (const std::string& line : lines_of(fixture::read_text(request.txt))) {
    // Empty lines and table rows, which hold three or more blanks, are skipped, because the
    // extracted PDF text lays them out differently.
    if (line.empty() || line.find("   ") != std::string::npos) continue;
    // pdftotext gives one blank where the line has two ("MAC address  ...").
    std::string single_blanks;
    for (char c : line)
      if (c != ' ' || single_blanks.empty() || single_blanks.back() != ' ') single_blanks += c;
    // Searching from the end of the previous match makes the lines appear in their TXT order, not
    // merely somewhere in the PDF.
    const size_t at = all_pages.find(single_blanks, search_from);
    EXPECT_NE(at, std::string::npos) << line;
    if (at != std::string::npos) search_from = at + line.size();
  }
  EXPECT_NE(all_pages.find("Service 10 SLA"), std::string::npos);
  EXPECT_NE(all_pages.find("BW_L3"), std::string::npos);

  // Keep the document for a look by eye at its tables.
  const char* keep = std::getenv("QUORIX_KEEP_PDF");
  // When the variable is set and non-empty, the PDF is copied to that path and overwrites any file
  // there. If the copy fails, std::filesystem::copy_file throws, and the test fails.
  if (keep && *keep) std::filesystem::copy_file(request.pdf, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

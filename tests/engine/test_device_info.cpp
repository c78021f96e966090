// The "Device info" block of both device-information formats, as the TXT
// report shows it, and the TRACE lines that log the decoded fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "engine_runner.h"
#include "meta_1.h"
#include "meta_2.h"
#include "output.h"
#include "rbf_builder.h"
#include "stderr_capture.h"

namespace {

// The block has eleven lines, the last two of them empty, as expected_block shows.
constexpr size_t device_block_lines = 11;

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  // getline drops the newlines; a final line without one is kept, and a trailing newline adds no
  // empty line.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Converts a self-test file with the given device information to dir/out.txt.
fixture::conversion_result convert_with_meta(const fixture::temp_dir& dir, uint16_t meta_id, const fixture::bytes& meta,
                                             int language, int log_level) {
  // Only the meta section is set; the report stays the builder's default.
  fixture::rbf_file file;
  file.meta_id = meta_id;
  file.meta = meta;
  fixture::write_file(dir.file("in.rbf"), file.build());
  fixture::conversion request;
  request.source = dir.file("in.rbf");
  request.txt = dir.file("out.txt");
  request.language = language;
  // traced_run passes level 0, which lets the TRACE lines through; device_block passes -1.
  request.log_level = log_level;
  return fixture::run_conversion(request);
}

// The device block of such a file's report: its first eleven lines.
std::vector<std::string> device_block(uint16_t meta_id, const fixture::bytes& meta, int language = 0) {
  fixture::temp_dir dir;
  // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
  // returns a value.
  EXPECT_EQ(convert_with_meta(dir, meta_id, meta, language, -1).status, 0);
  std::vector<std::string> lines = split_lines(fixture::read_text(dir.file("out.txt")));
  // Only lines past the block are dropped; a shorter report keeps fewer lines, which the size
  // assertions in the tests catch.
  if (lines.size() > device_block_lines) lines.resize(device_block_lines);
  return lines;
}

fixture::conversion_result traced_run(uint16_t meta_id, const fixture::bytes& meta) {
  fixture::temp_dir dir;
  return convert_with_meta(dir, meta_id, meta, 0, 0);
}

// Default device_info values; only the revision line differs between formats, v1 "B(2.3/5.7)"
// against v2 "BC12D/2.3/5.7".
std::vector<std::string> expected_block(const std::string& hardware_revision) {
  return {"Device info",         "Vendor: Vortan",     "S/N: 123456",      "MCU: v.1.2.3-4",
          "SYS FPGA: v.5.6.7-8", "EXP FPGA: v.0.1.2",  "BOOT: v.1.0.7",    "FILES: F-2.4",
          hardware_revision,     "",                   ""};
}

TEST(DeviceInfo, BothFormatsWriteTheWholeBlock) {
  EXPECT_EQ(device_block(1, fixture::meta_v1()), expected_block("HWREV: B(2.3/5.7)"));
  EXPECT_EQ(device_block(2, fixture::meta_v2()), expected_block("HWREV: BC12D/2.3/5.7"));
}

// Only the heading and the first two labels are translated; the other lines stay as in the English
// report.
TEST(DeviceInfo, RussianReportTakesHeadingAndLabelsFromTheTextTable) {
  std::vector<std::string> expected = expected_block("HWREV: BC12D/2.3/5.7");
  expected[0] = "Информация о приборе";
  expected[1] = "Производитель: Vortan";
  expected[2] = "Серийный номер: 123456";
  EXPECT_EQ(device_block(2, fixture::meta_v2(), 1), expected);
}

// change is a plain function pointer, which the captureless lambdas below convert to.
struct revision_case {
  const char* name;
  uint16_t meta_id;
  void (*change)(fixture::device_info&);
  const char* line;
};

// The digits byte prints as two decimal numbers, high half first, so the default 0x12 gives "12"
// and 0xFF gives "1515"; with digits 0, v2 falls back to the v1 letter(numbers) form. Numbers
// print unsigned up to 65535.
const revision_case revision_cases[] = {
    {"v2 short form when the digits byte is 0", 2, [](fixture::device_info& i) { i.digits = 0; },
     "HWREV: B(2.3/5.7)"},
    // The number at 66 (B) is printed before the one at 64 (A).
    {"v2 number at 66 first", 2, [](fixture::device_info& i) { i.a = 10, i.b = 20; }, "HWREV: BC12D/20.10/5.7"},
    {"v2 largest values", 2,
     [](fixture::device_info& i) {
       i.l1 = 'X', i.l2 = 'Y', i.l3 = 'Z', i.digits = 0xFF, i.a = 65534, i.b = 65535, i.c = 65533, i.e = 255;
     },
     "HWREV: XY1515Z/65535.65534/65533.255"},
    {"v1 zero letter ends the line", 1, [](fixture::device_info& i) { i.hw_letter = 0; }, "HWREV: "},
    {"v1 numbers in file order", 1,
     [](fixture::device_info& i) {
       i.hw_letter = 'Q', i.hw_numbers[0] = 1, i.hw_numbers[1] = 65535, i.hw_numbers[2] = 0, i.hw_numbers[3] = 300;
     },
     "HWREV: Q(1.65535/0.300)"},
};

TEST(DeviceInfo, HardwareRevisionForms) {
  for (const revision_case& c : revision_cases) {
    fixture::device_info info;
    c.change(info);
    const fixture::bytes meta = c.meta_id == 1 ? fixture::meta_v1(info) : fixture::meta_v2(info);
    const std::vector<std::string> block = device_block(c.meta_id, meta);
    ASSERT_EQ(block.size(), device_block_lines) << c.name;
    EXPECT_EQ(block[8], c.line) << c.name;
  }
}

TEST(DeviceInfo, VersionBytesAreSplitAndReordered) {
  fixture::device_info info;
  // The first three MCU bytes print in reverse and the fourth after the dash: 30, 20, 10, 255
  // gives "10.20.30-255".
  info.mcu[0] = 30, info.mcu[1] = 20, info.mcu[2] = 10, info.mcu[3] = 255;
  // The 0xF0 byte is split into its halves, 15 and 0, and 9 goes after the dash.
  info.sys_fpga[0] = 0, info.sys_fpga[1] = 0xF0, info.sys_fpga[2] = 9;
  // This single byte yields three numbers; 0x0F puts the 15 last.
  info.exp_fpga = 0x0F;
  // Boot bytes print in file order.
  info.boot[0] = 255, info.boot[1] = 128, info.boot[2] = 0;
  // Both formats must print the same lines from the same values.
  for (uint16_t meta_id : {1, 2}) {
    const std::vector<std::string> block =
        device_block(meta_id, meta_id == 1 ? fixture::meta_v1(info) : fixture::meta_v2(info));
    ASSERT_EQ(block.size(), device_block_lines);
    EXPECT_EQ(block[3], "MCU: v.10.20.30-255");
    EXPECT_EQ(block[4], "SYS FPGA: v.0.15.0-9");
    EXPECT_EQ(block[5], "EXP FPGA: v.0.0.15");
    EXPECT_EQ(block[6], "BOOT: v.255.128.0");
  }
}

TEST(DeviceInfo, TextsThatFillTheirWholeFieldStopAtTheFieldEnd) {
  fixture::device_info info;
  info.vendor = "ABCDEFGHIJKLMNOP";  // 16 bytes, no zero byte: the serial number follows
  info.serial = 0x34333231;          // "1234" if the vendor ran on
  info.files = "0123456789abcdef";   // the hardware letter follows
  const std::vector<std::string> block = device_block(2, fixture::meta_v2(info));
  ASSERT_EQ(block.size(), device_block_lines);
  // All sixteen characters print, with nothing from the serial number that follows.
  EXPECT_EQ(block[1], "Vendor: ABCDEFGHIJKLMNOP");
  // The serial prints as an unsigned decimal: 0x34333231 is 875770417.
  EXPECT_EQ(block[2], "S/N: 875770417");
  EXPECT_EQ(block[7], "FILES: 0123456789abcdef");
}

TEST(DeviceInfo, TraceLinesUseFixedEnglishLabelsUnderTheirOwnModule) {
  // The v1 trace prints the revision letter as its numeric value, where the report prints the
  // character.
  const fixture::conversion_result v1 = traced_run(1, fixture::meta_v1());
  ASSERT_EQ(v1.status, 0);
  for (const char* line : {"TRACE meta_1.cpp: Vendor: Vortan", "TRACE meta_1.cpp: S/N: 123456",
                           "TRACE meta_1.cpp: MCU: v.1.2.3-4", "TRACE meta_1.cpp: SYS FPGA: v.5.6.7-8",
                           "TRACE meta_1.cpp: EXP FPGA: v.0.1.2", "TRACE meta_1.cpp: BOOT: v.1.0.7",
                           "TRACE meta_1.cpp: FILES: F-2.4", "TRACE meta_1.cpp: HWREV: 66(2.3/5.7)"})
    EXPECT_TRUE(fixture::log_contains(v1, line)) << line;

  fixture::device_info short_form;
  short_form.digits = 0;  // both forms are logged whatever the digits byte says
  // With digits 0 the new form is still logged, its digits printed as "00".
  const fixture::conversion_result v2 = traced_run(2, fixture::meta_v2(short_form));
  ASSERT_EQ(v2.status, 0);
  for (const char* line : {"TRACE meta_2.cpp: Vendor: Vortan", "TRACE meta_2.cpp: FILES: F-2.4",
                           "TRACE meta_2.cpp: HWREV_old: B(2.3/5.7)", "TRACE meta_2.cpp: HWREV_new: BC00D/2.3/5.7"})
    EXPECT_TRUE(fixture::log_contains(v2, line)) << line;
  // A v2 file must never go through the v1 handler.
  EXPECT_FALSE(fixture::log_contains(v2, "meta_1.cpp"));
}

TEST(DeviceInfo, TraceLinesComeInOrderBeforeTheFirstLine) {
  const fixture::conversion_result run = traced_run(2, fixture::meta_v2());
  std::vector<std::string> trace;
  for (const std::string& line : run.log)
    if (line.rfind("TRACE meta_2.cpp: ", 0) == 0) trace.push_back(line.substr(18));
  const std::vector<std::string> expected = {
      "Vendor: Vortan",        "S/N: 123456",       "MCU: v.1.2.3-4",
      "SYS FPGA: v.5.6.7-8",   "EXP FPGA: v.0.1.2", "BOOT: v.1.0.7",
      "FILES: F-2.4",          "HWREV_old: B(2.3/5.7)", "HWREV_new: BC12D/2.3/5.7"};
  EXPECT_EQ(trace, expected);
}

// A zero letter is left out of both logged forms, which keep their numbers,
// so the error stream gets no zero byte from the file; the report line still
// ends at the zero letter.
TEST(DeviceInfo, ZeroLettersAreLeftOutOfTheLoggedRevision) {
  struct case_t {
    const char* name;
    uint8_t l1, l2, l3, digits;
    std::string old_form, new_form, report_line;
  };
  // The new form is letters, digits byte, letter; zero letters are dropped from it, so a zero
  // third letter gives "BC12/2.3/5.7", while the report line stops at the first zero letter.
  const case_t cases[] = {
      {"no zero letter", 'B', 'C', 'D', 0x12, "B(2.3/5.7)", "BC12D/2.3/5.7", "HWREV: BC12D/2.3/5.7"},
      {"first letter zero", 0, 'C', 'D', 0x12, "(2.3/5.7)", "C12D/2.3/5.7", "HWREV: "},
      {"second letter zero", 'B', 0, 'D', 0x12, "B(2.3/5.7)", "B12D/2.3/5.7", "HWREV: B"},
      {"third letter zero", 'B', 'C', 0, 0x12, "B(2.3/5.7)", "BC12/2.3/5.7", "HWREV: BC12"},
      {"all zero, short form", 0, 0, 0, 0, "(2.3/5.7)", "00/2.3/5.7", "HWREV: "},
  };
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::device_info info;
    info.l1 = c.l1, info.l2 = c.l2, info.l3 = c.l3, info.digits = c.digits;
    fixture::temp_dir dir;
    fixture::conversion_result run;
    const std::string stream =
        fixture::stderr_during([&] { run = convert_with_meta(dir, 2, fixture::meta_v2(info), 0, 0); });
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(fixture::log_contains(run, "TRACE meta_2.cpp: HWREV_old: " + c.old_form));
    EXPECT_TRUE(fixture::log_contains(run, "TRACE meta_2.cpp: HWREV_new: " + c.new_form));
    // Each logged form must end its line on the error stream, with nothing after it.
    EXPECT_NE(stream.find("HWREV_old: " + c.old_form + "\n"), std::string::npos);
    EXPECT_NE(stream.find("HWREV_new: " + c.new_form + "\n"), std::string::npos);
    EXPECT_EQ(stream.find('\0'), std::string::npos);
    const std::vector<std::string> lines = split_lines(fixture::read_text(dir.file("out.txt")));
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[8], c.report_line);
  }
}

// A handler given fewer bytes than its format holds reads zeros for the rest
// and never touches memory past its view (the sanitizer build checks this).
TEST(DeviceInfo, ShortViewReadsZerosBeyondItsEnd) {
  const fixture::bytes full = fixture::meta_v2();
  // Both parsers get the same cut v2 bytes and must still print the full eleven-line block.
  for (auto parse : {meta_1_parse, meta_2_parse}) {
    const fixture::bytes cut(full.begin(), full.begin() + 40);  // heap copy ending inside SYS FPGA
    report_output out{};
    // Only TXT output is selected; the other members stay zero from value-initialization.
    out.flags = output_txt_selected;
    out.txt = std::tmpfile();
    ASSERT_NE(out.txt, nullptr);
    // Returning 0 means a short view is not an error for the handler.
    EXPECT_EQ(parse(byte_view{cut.data(), cut.size()}, &out), 0);
    // Rewound so the handler's output can be read back from the start.
    std::rewind(out.txt);
    std::string text;
    for (int ch; (ch = std::fgetc(out.txt)) != EOF;) text.push_back(char(ch));
    std::fclose(out.txt);
    const std::vector<std::string> lines = split_lines(text);
    ASSERT_EQ(lines.size(), device_block_lines);
    EXPECT_EQ(lines[1], "Vendor: Vortan");
    EXPECT_EQ(lines[3], "MCU: v.1.2.3-4");
    // Fields past byte 40 print from zeros: SYS FPGA as all zeros, FILES as empty text, and HWREV
    // stops at its zero letter.
    EXPECT_EQ(lines[4], "SYS FPGA: v.0.0.0-0");
    EXPECT_EQ(lines[7], "FILES: ");
    EXPECT_EQ(lines[8], "HWREV: ");
  }
}

}  // namespace

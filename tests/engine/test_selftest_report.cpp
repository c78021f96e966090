// The self-test report end to end: the TXT text byte for byte in both
// languages, the PDF pages with their chart and table, progress and log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine_runner.h"
#include "examples.h"
#include "rbf_builder.h"
#include "report_probe.h"

namespace {

const char english_lines[] = R"(Device info
Vendor: Vortan
S/N: 123456
MCU: v.1.2.3-4
SYS FPGA: v.5.6.7-8
EXP FPGA: v.0.1.2
BOOT: v.1.0.7
FILES: F-2.4
HWREV: BC12D/2.3/5.7


English
English
English
English
Test string: 0
Test string: 1
Test string: 2
Test string: 3
Test string: 4
Test string: 5
Test string: 6
Test string: 7
Test string: 8
Test string: 9
Test string: 10
Test string: 11
Test string: 12
Test string: 13
Test string: 14
Test string: 15
Test string: 16
Test string: 17
Test string: 18
Test string: 19
Test string: 20
Test string: 21
Test string: 22
Test string: 23
Test string: 24
Test string: 25
Test string: 26
Test string: 27
Test string: 28
Test string: 29
Test string: 30
Test string: 31
Test string: 32
Test string: 33
Test string: 34
Test string: 35
Test string: 36
Test string: 37
Test string: 38
Test string: 39
)";

const char russian_lines[] = R"(Информация о приборе
Производитель: Vortan
Серийный номер: 123456
MCU: v.1.2.3-4
SYS FPGA: v.5.6.7-8
EXP FPGA: v.0.1.2
BOOT: v.1.0.7
FILES: F-2.4
HWREV: BC12D/2.3/5.7


Русский
Русский
Русский
Русский
Тестовая строка: 0
Тестовая строка: 1
Тестовая строка: 2
Тестовая строка: 3
Тестовая строка: 4
Тестовая строка: 5
Тестовая строка: 6
Тестовая строка: 7
Тестовая строка: 8
Тестовая строка: 9
Тестовая строка: 10
Тестовая строка: 11
Тестовая строка: 12
Тестовая строка: 13
Тестовая строка: 14
Тестовая строка: 15
Тестовая строка: 16
Тестовая строка: 17
Тестовая строка: 18
Тестовая строка: 19
Тестовая строка: 20
Тестовая строка: 21
Тестовая строка: 22
Тестовая строка: 23
Тестовая строка: 24
Тестовая строка: 25
Тестовая строка: 26
Тестовая строка: 27
Тестовая строка: 28
Тестовая строка: 29
Тестовая строка: 30
Тестовая строка: 31
Тестовая строка: 32
Тестовая строка: 33
Тестовая строка: 34
Тестовая строка: 35
Тестовая строка: 36
Тестовая строка: 37
Тестовая строка: 38
Тестовая строка: 39
)";

// The 5 x 30 table: columns 9, 6, 9, 3 and 3 bytes wide, every row 30 bytes.
std::string table_lines() {
  std::string rows = "String   Int   Double         \n"
                     "Text     -66   44.770         \n";
  for (int row = 2; row < 30; ++row) rows += std::string(30, ' ') + "\n";
  return rows;
}

std::string selftest_source(const fixture::temp_dir& dir) {
  const std::string path = dir.file("selftest.rbf");
  fixture::write_file(path, fixture::example_content("selftest.rbf"));
  return path;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The words of a text, so table cells compare without their padding.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  for (std::string word; stream >> word;) result.push_back(word);
  return result;
}

bool contains_words(const std::string& text, const std::vector<std::string>& sequence) {
  const std::vector<std::string> all = words(text);
  for (size_t start = 0; start + sequence.size() <= all.size(); ++start)
    if (std::equal(sequence.begin(), sequence.end(), all.begin() + long(start))) return true;
  return false;
}

TEST(SelftestReport, TxtReportIsExactInBothLanguages) {
  for (int language : {0, 1}) {
    fixture::temp_dir dir;
    fixture::conversion request;
    request.source = selftest_source(dir);
    request.txt = dir.file("out.txt");
    request.language = language;
    ASSERT_EQ(fixture::run_conversion(request).status, 0);
    const std::string expected = std::string(language == 0 ? english_lines : russian_lines) + table_lines();
    EXPECT_EQ(fixture::read_text(request.txt), expected) << "language " << language;
  }
}

// Two files that differ only in their "test" section give the same report.
TEST(SelftestReport, SectionContentsReachOnlyTheLog) {
  fixture::temp_dir dir;
  fixture::rbf_file file;
  fixture::test_section other;
  other.text0 = "0123456789abcdef";
  other.text1 = "";
  for (uint32_t& number : other.numbers) number = 0xDEADBEEF;
  file.report = fixture::report_test(other);
  fixture::write_file(dir.file("other.rbf"), file.build());
  fixture::conversion request;
  request.source = dir.file("other.rbf");
  request.txt = dir.file("out.txt");
  ASSERT_EQ(fixture::run_conversion(request).status, 0);
  EXPECT_EQ(fixture::read_text(request.txt), std::string(english_lines) + table_lines());
}

TEST(SelftestReport, LogShowsTheSectionAtDebugAndTrace) {
  fixture::temp_dir dir;
  fixture::rbf_file file;
  fixture::test_section section;
  section.text0 = "0123456789abcdef";  // fills its field: text 1 must not run into it
  section.text1 = "second";
  for (int i = 0; i < 7; ++i) section.numbers[i] = 0xA0B0C000u + uint32_t(i);
  file.report = fixture::report_test(section);
  fixture::write_file(dir.file("in.rbf"), file.build());
  fixture::conversion request;
  request.source = dir.file("in.rbf");
  request.txt = dir.file("out.txt");
  request.log_level = 0;
  const fixture::conversion_result result = fixture::run_conversion(request);
  ASSERT_EQ(result.status, 0);
  std::vector<std::string> report_log;
  for (const std::string& line : result.log)
    if (contains(line, " report_0.cpp: ")) report_log.push_back(line);
  const std::vector<std::string> expected = {
      "DEBUG report_0.cpp: Test report",           "TRACE report_0.cpp: string 0: 0123456789abcdef",
      "TRACE report_0.cpp: string 1: second",      "TRACE report_0.cpp: num 0: 0xA0B0C000",
      "TRACE report_0.cpp: num 1: 0xA0B0C001",     "TRACE report_0.cpp: num 2: 0xA0B0C002",
      "TRACE report_0.cpp: num 3: 0xA0B0C003",     "TRACE report_0.cpp: num 4: 0xA0B0C004",
      "TRACE report_0.cpp: num 5: 0xA0B0C005",     "TRACE report_0.cpp: num 6: 0xA0B0C006"};
  EXPECT_EQ(report_log, expected);
}

// One call per item: 11 device lines, then 44 lines, the chart and the table.
TEST(SelftestReport, ProgressRunsOncePerItem) {
  fixture::temp_dir dir;
  fixture::conversion request;
  request.source = selftest_source(dir);
  request.pdf = dir.file("out.pdf");
  request.txt = dir.file("out.txt");
  const fixture::conversion_result result = fixture::run_conversion(request);
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.progress_calls, 11 + 46);
  EXPECT_EQ(result.finish_calls, 1);
}

// An item that does not reach the report fails the section it belongs to, in
// both kinds of report: the run ends there, logs which section, and saves no
// PDF. The item after progress call `after` is refused.
TEST(SelftestReport, AFailedItemFailsItsSection) {
  struct item_case {
    const char* name;
    int after;
    fixture::refusing_writer writer;
    const char* logged;
  };
  const item_case cases[] = {
      {"device line", 3, fixture::refusing_writer::pdf, "Can't parse section meta"},
      {"test string", 20, fixture::refusing_writer::pdf, "Can't parse section report"},
      {"chart", 11 + 44, fixture::refusing_writer::pdf, "Can't parse section report"},
      {"table", 11 + 45, fixture::refusing_writer::pdf, "Can't parse section report"},
      {"device line of a TXT", 3, fixture::refusing_writer::txt, "Can't parse section meta"},
      {"table of a TXT", 11 + 45, fixture::refusing_writer::txt, "Can't parse section report"},
  };
  for (const item_case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::temp_dir dir;
    const fixture::refused_item_run run = fixture::convert_refusing_item(selftest_source(dir), dir, c.after, c.writer);
    EXPECT_EQ(run.result.status, -1);
    EXPECT_EQ(run.result.progress_calls, c.after);
    EXPECT_TRUE(fixture::log_contains(run.result, c.logged));
    EXPECT_FALSE(fixture::log_contains(run.result, "Can't save report"));
    EXPECT_FALSE(run.pdf_left);
  }
}

class SelftestPdf : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fixture::temp_dir;
    for (int language : {0, 1}) {
      fixture::conversion request;
      request.source = selftest_source(*dir_);
      request.pdf = pdf(language);
      request.language = language;
      status_[language] = fixture::run_conversion(request).status;
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string pdf(int language) { return dir_->file(language == 0 ? "en.pdf" : "ru.pdf"); }

  static fixture::temp_dir* dir_;
  static int status_[2];
};

fixture::temp_dir* SelftestPdf::dir_ = nullptr;
int SelftestPdf::status_[2] = {-1, -1};

// The device block and the four styled lines leave room for 28 test strings
// on page 1; strings 28 to 39, the chart and table rows 0 to 9 fill page 2;
// rows 10 to 29 go to page 3.
TEST_F(SelftestPdf, PagesFollowThePageModel) {
  ASSERT_EQ(status_[0], 0);
  ASSERT_EQ(fixture::pdf_page_count(pdf(0)), 3);
  const std::string page1 = fixture::pdf_text(pdf(0), 1);
  const std::string page2 = fixture::pdf_text(pdf(0), 2);
  const std::string page3 = fixture::pdf_text(pdf(0), 3);
  for (const char* line : {"Device info", "Vendor: Vortan", "S/N: 123456", "MCU: v.1.2.3-4", "SYS FPGA: v.5.6.7-8",
                           "EXP FPGA: v.0.1.2", "BOOT: v.1.0.7", "FILES: F-2.4", "HWREV: BC12D/2.3/5.7",
                           "Test string: 0\n", "Test string: 27\n"})
    EXPECT_TRUE(contains(page1, line)) << line;
  EXPECT_TRUE(contains_words(page1, {"English", "English", "English", "English", "Test", "string:", "0"}));
  EXPECT_FALSE(contains(page1, "Test string: 28"));
  for (const char* line : {"Test string: 28\n", "Test string: 39\n"}) EXPECT_TRUE(contains(page2, line)) << line;
  EXPECT_FALSE(contains(page2, "Test string: 27"));
  EXPECT_TRUE(contains_words(page2, {"String", "Int", "Double"}));
  EXPECT_TRUE(contains_words(page2, {"Text", "-66", "44.770"}));
  EXPECT_FALSE(contains(page3, "String"));
  EXPECT_FALSE(contains(page3, "Test string"));

  // Each page carries its own number at the foot.
  EXPECT_EQ(words(page1).back(), "1");
  EXPECT_EQ(words(page2).back(), "2");
  EXPECT_EQ(words(page3), std::vector<std::string>{"3"});
}

TEST_F(SelftestPdf, RussianPagesCarryTheRussianTexts) {
  ASSERT_EQ(status_[1], 0);
  ASSERT_EQ(fixture::pdf_page_count(pdf(1)), 3);
  const std::string page1 = fixture::pdf_text(pdf(1), 1);
  const std::string page2 = fixture::pdf_text(pdf(1), 2);
  for (const char* line : {"Информация о приборе", "Производитель: Vortan", "Серийный номер: 123456", "Русский",
                           "Тестовая строка: 0\n", "Тестовая строка: 27\n"})
    EXPECT_TRUE(contains(page1, line)) << line;
  EXPECT_TRUE(contains(page2, "Тестовая строка: 39\n"));
  EXPECT_TRUE(contains_words(page2, {"String", "Int", "Double"}));
}

// The chart is one 1024 x 768 RGB picture on page 2, drawn 400 x 300 points
// wide and centred, 5 points above its slot's lower edge.
TEST_F(SelftestPdf, ChartIsOneRgbImageOnThePageAfterTheDeviceBlock) {
  ASSERT_EQ(status_[0], 0);
  // Columns of pdfimages -list: page num type width height color comp bpc ...
  std::istringstream list(fixture::run_command("pdfimages -list '" + pdf(0) + "'"));
  std::vector<std::vector<std::string>> images;
  for (std::string line; std::getline(list, line);) {
    const std::vector<std::string> columns = words(line);
    if (columns.size() > 8 && columns[2] == "image") images.push_back(columns);
  }
  ASSERT_EQ(images.size(), 1u);
  const std::vector<std::string> expected = {"2", "0", "image", "1024", "768", "rgb", "3", "8"};
  EXPECT_EQ(std::vector<std::string>(images[0].begin(), images[0].begin() + 8), expected);

  // The placement in the page content: 400 x 300 points at x = (W - 400) / 2;
  // on page 2 after 12 test strings y = 794.796 - 12 x 16 - 310, drawn 5 above.
  const fixture::pdf_layout layout = fixture::read_pdf_layout(pdf(0));
  ASSERT_EQ(layout.images.size(), 1u) << "no image placement";
  const fixture::pdf_box& placement = layout.images[0];
  EXPECT_EQ(placement.page, 2);
  EXPECT_NEAR(placement.width, 400, 0.01);
  EXPECT_NEAR(placement.height, 300, 0.01);
  EXPECT_NEAR(placement.x, 97.638, 0.01);
  EXPECT_NEAR(placement.y, 297.796, 0.01);
}

// Boxes drawn per page in the uncompressed content: the frame, then five cells
// per table row, 10 rows under the chart on page 2 and 20 on page 3.
TEST_F(SelftestPdf, TableRowsSplitAfterTheTenthRow) {
  ASSERT_EQ(status_[0], 0);
  const fixture::pdf_layout layout = fixture::read_pdf_layout(pdf(0));
  ASSERT_EQ(layout.pages, 3);
  std::vector<int> boxes(3, 0);
  std::vector<const fixture::pdf_box*> first_box(3, nullptr);
  for (const fixture::pdf_box& box : layout.rectangles) {
    ASSERT_GE(box.page, 1);
    ASSERT_LE(box.page, 3);
    const size_t page = size_t(box.page - 1);
    if (++boxes[page] == 2) first_box[page] = &box;  // the first box after the frame
  }
  EXPECT_EQ(boxes, (std::vector<int>{1, 1 + 10 * 5, 1 + 20 * 5}));
  // Row 0 sits right under the chart slot (y 292.796): baseline 272.796, box 5 below.
  ASSERT_NE(first_box[1], nullptr);
  EXPECT_NEAR(first_box[1]->y, 267.796, 0.01);
  // Row 10 opens page 3 at the top of the writing area: 794.796 - 20 - 5.
  ASSERT_NE(first_box[2], nullptr);
  EXPECT_NEAR(first_box[2]->y, 769.796, 0.01);
}

TEST_F(SelftestPdf, DocumentIsWellFormed) {
  for (int language : {0, 1}) {
    ASSERT_EQ(status_[language], 0);
    EXPECT_TRUE(fixture::pdf_is_valid(pdf(language))) << fixture::run_command("qpdf --check '" + pdf(language) + "' 2>&1");
  }
}

}  // namespace

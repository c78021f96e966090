// The reports as a reader sees them: every word of the PDF inside the page's
// frame, in the normal face the layout was made for, and the columns of a
// Russian TXT table lined up character by character.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "examples.h"
#include "order870_builder.h"
#include "report_probe.h"

namespace {

constexpr double frame_left = 29.764;
constexpr double frame_right = 565.512;

struct word_box {
  int page;
  double x_min;
  double x_max;
  std::string text;
};

double attribute(const std::string& tag, const std::string& name) {
  const size_t at = tag.find(" " + name + "=\"");
  return at == std::string::npos ? -1 : std::atof(tag.c_str() + at + name.size() + 3);
}

// The word boxes that pdftotext -bbox finds, page by page.
std::vector<word_box> word_boxes(const std::string& pdf) {
  std::vector<word_box> words;
  const std::string html = fixture::run_command("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  int page = 0;
  for (size_t at = 0; (at = html.find('<', at)) != std::string::npos; ++at) {
    if (html.compare(at, 6, "<page ") == 0) ++page;
    if (html.compare(at, 6, "<word ") != 0) continue;
    const size_t tag_end = html.find('>', at);
    const size_t text_end = html.find("</word>", tag_end);
    if (tag_end == std::string::npos || text_end == std::string::npos) break;
    const std::string tag = html.substr(at, tag_end - at);
    words.push_back({page, attribute(tag, "xMin"), attribute(tag, "xMax"),
                     html.substr(tag_end + 1, text_end - tag_end - 1)});
  }
  return words;
}

// Ten services of eight VLAN tags each, between them every state and verdict
// text, so that each column meets its widest word.
fixture::order870_section widest_section() {
  fixture::order870_section s;
  s.service_count = 10;
  for (int k = 0; k < 10; ++k) {
    fixture::service_settings& settings = s.settings[size_t(k)];
    settings.frame_size = 9600;
    settings.vlan_count = 8;
    for (int tag = 0; tag < 8; ++tag) settings.vlan_tags[size_t(tag)] = {uint16_t(4000 + tag), 7};
    fixture::service_result& result = s.results[size_t(k)];
    result.rx = 1000 - uint64_t(k);
    result.status = uint8_t(k % 6);
    result.result = uint8_t((k + 1) % 6);
    result.sla_pd_result = uint8_t((k + 2) % 6);
    result.sla_pdv_result = uint8_t((k + 3) % 6);
    result.sla_bw_result = uint8_t((k + 4) % 6);
    result.sla_pl_result = uint8_t((k + 5) % 6);
  }
  return s;
}

TEST(ReportFit, EveryWordOfATenServiceReportStaysInsideTheFrame) {
  fixture::temp_dir dir;
  fixture::write_file(dir.file("in.rbf"), fixture::order870_file(widest_section()).build());
  for (int language : {0, 1}) {
    SCOPED_TRACE(language == 0 ? "English" : "Russian");
    fixture::conversion request;
    request.source = dir.file("in.rbf");
    request.pdf = dir.file("out_" + std::to_string(language) + ".pdf");
    request.language = language;
    ASSERT_EQ(fixture::run_conversion(request).status, 0);

    const std::vector<word_box> words = word_boxes(request.pdf);
    ASSERT_GT(words.size(), 1000u);
    double rightmost = 0;
    for (const word_box& word : words) {
      EXPECT_GE(word.x_min, frame_left) << "page " << word.page << ": " << word.text;
      EXPECT_LE(word.x_max, frame_right) << "page " << word.page << ": " << word.text;
      rightmost = std::max(rightmost, word.x_max);
    }
    // The title page's first line is the widest text the reports have.
    EXPECT_GT(rightmost, 500) << "too few words read to prove anything";

    const auto fonts = fixture::pdf_fonts(request.pdf);
    ASSERT_EQ(fonts.size(), 2u);
    bool terminus = false;
    for (const auto& [name, embedded] : fonts) {
      EXPECT_TRUE(embedded) << name;
      terminus = terminus || name.find("+TerminusTTF") != std::string::npos;
    }
    EXPECT_TRUE(terminus) << fonts[0].first << ", " << fonts[1].first;
  }
}

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

size_t characters(const std::string& text) {
  return size_t(std::count_if(text.begin(), text.end(), [](char c) { return !is_continuation(c); }));
}

// Character positions at which the cells of a row start: after three blanks
// or more, which no cell text holds.
std::vector<size_t> cell_starts(const std::string& row) {
  std::vector<size_t> starts;
  size_t position = 0;
  size_t blanks = 0;
  for (char c : row) {
    if (is_continuation(c)) continue;
    if (c == ' ') {
      ++blanks;
    } else {
      if (position == 0 || blanks >= 3) starts.push_back(position);
      blanks = 0;
    }
    ++position;
  }
  return starts;
}

TEST(ReportFit, RussianTxtTablesLineUpInCharacters) {
  fixture::temp_dir dir;
  fixture::write_file(dir.file("in.rbf"), fixture::example_content("service-test.rbf"));
  fixture::conversion request;
  request.source = dir.file("in.rbf");
  request.txt = dir.file("out.txt");
  request.language = 1;
  ASSERT_EQ(fixture::run_conversion(request).status, 0);

  // A table is a run of rows, each ending in the blanks of its last cell.
  std::vector<std::vector<std::string>> tables;
  bool in_table = false;
  std::istringstream text(fixture::read_text(request.txt));
  for (std::string line; std::getline(text, line);) {
    const bool row = line.size() >= 3 && line.compare(line.size() - 3, 3, "   ") == 0;
    if (row && !in_table) tables.emplace_back();
    if (row) tables.back().push_back(line);
    in_table = row;
  }
  ASSERT_GE(tables.size(), 5u);
  bool cyrillic_cells = false;
  for (const auto& table : tables) {
    SCOPED_TRACE(table[0]);
    // Cells of one column start at one position: the rows together show no
    // more starts than the fullest row has cells.
    std::set<size_t> columns;
    size_t fullest = 0;
    for (const std::string& row : table) {
      EXPECT_EQ(characters(row), characters(table[0])) << row;
      const std::vector<size_t> starts = cell_starts(row);
      columns.insert(starts.begin(), starts.end());
      fullest = std::max(fullest, starts.size());
      cyrillic_cells = cyrillic_cells || characters(row) != row.size();
    }
    EXPECT_EQ(columns.size(), fullest);
  }
  EXPECT_TRUE(cyrillic_cells);
}

}  // namespace

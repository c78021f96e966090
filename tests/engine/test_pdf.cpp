// The A4 PDF report: frame and number on every page, four line styles,
// bordered tables and chart images, read back from the saved file.
#include <gtest/gtest.h>
#include <hpdf.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common.h"
#include "output.h"
#include "pdf_writer.h"
#include "report_probe.h"
#include "to_pdf.h"

namespace {

// Coordinates read back from the saved PDF are compared within a thousandth of a point.
constexpr double tolerance = 1e-3;
// The body baseline of a page's first line, 794.796 minus one 16-point body line.
constexpr double first_line_baseline = 778.796;
// Font names as the layout reader reports them, with their subset prefixes, so a line's style can
// be told by its font.
const std::string normal_font = "HPDFAB+TerminusTTF,Medium";
const std::string bold_font = "HPDFAA+LiberationMono-Bold,Bold";

// A document in a directory holding the support files.
struct pdf_session {
  // Declared before `path` because members are initialized in declaration order, and `path`'s
  // initializer calls `support.file`.
  fixture::support_scope support;
  std::string path = support.file("report.pdf");
  // Value-initialized so every handle starts null before `pdf_create` fills it.
  pdf_writer writer{};

  pdf_session() { EXPECT_EQ(pdf_create(&writer), 0); }
  ~pdf_session() { pdf_free(&writer); }

  // Saving also checks the file is a valid PDF, so each test only inspects the returned layout.
  fixture::pdf_layout save() {
    EXPECT_EQ(pdf_save(&writer, path.c_str()), 0);
    EXPECT_TRUE(fixture::pdf_is_valid(path));
    return fixture::read_pdf_layout(path);
  }
};

// The lines (not page numbers) that the layout places at x = 40.
std::vector<fixture::pdf_text_run> body_lines(const fixture::pdf_layout& layout) {
  std::vector<fixture::pdf_text_run> lines;
  for (const auto& text : layout.texts)
    if (std::abs(text.x - 40) < tolerance) lines.push_back(text);
  return lines;
}

// Page numbers sit on the baseline y = 30, below the frame, which starts at 57.095.
std::vector<fixture::pdf_text_run> page_numbers(const fixture::pdf_layout& layout) {
  std::vector<fixture::pdf_text_run> numbers;
  for (const auto& text : layout.texts)
    if (std::abs(text.y - 30) < tolerance) numbers.push_back(text);
  return numbers;
}

// Five columns but only three filled, so columns 3 and 4 stay empty and show the minimum box
// width.
report_table* filled_table(unsigned rows) {
  report_table* table = table_create(5, rows);
  for (unsigned row = 0; row < rows; ++row) {
    table_set(table, 0, row, "row %u", row);
    table_set_int(table, 1, row, -66);
    table_set_double(table, 2, row, 44.77);
  }
  return table;
}

// The frame's width is the A4 width 595.276 minus twice its 29.764 margin, 535.748; its top,
// 57.095 + 742.701 = 799.796, sits 5 points above the 794.796 origin of the line baselines.
TEST(PdfPage, EmptyDocumentIsOneFramedPageNumberedOne) {
  pdf_session session;
  const fixture::pdf_layout layout = session.save();
  EXPECT_EQ(fixture::pdf_page_count(session.path), 1);
  ASSERT_EQ(layout.rectangles.size(), 1u);
  const fixture::pdf_box& frame = layout.rectangles[0];
  EXPECT_NEAR(frame.x, 29.764, tolerance);
  EXPECT_NEAR(frame.y, 57.095, tolerance);
  EXPECT_NEAR(frame.width, 535.748, tolerance);
  EXPECT_NEAR(frame.height, 742.701, tolerance);
  ASSERT_EQ(layout.texts.size(), 1u);
  EXPECT_NEAR(layout.texts[0].x, 495.748, tolerance);
  EXPECT_NEAR(layout.texts[0].y, 30, tolerance);
  EXPECT_EQ(layout.texts[0].font, normal_font);
  EXPECT_EQ(layout.texts[0].size, 14);
  // The first non-blank character of page one's text is the '1', so the page number is the only
  // text on an empty page.
  EXPECT_EQ(fixture::pdf_text(session.path, 1).find_first_not_of(" \n\f"), fixture::pdf_text(session.path, 1).find('1'));
}

// Both faces, normal and bold, must be embedded, and the Cyrillic text and numero sign must be
// extractable unchanged.
TEST(PdfPage, FontsAreEmbeddedAndRussianTextIsFoundAgain) {
  pdf_session session;
  pdf_line(&session.writer, "Информация об устройстве", style_main_heading);
  pdf_line(&session.writer, "Заводской № 12345, ёлка", style_body);
  session.save();
  const auto fonts = fixture::pdf_fonts(session.path);
  ASSERT_EQ(fonts.size(), 2u);
  for (const auto& [name, embedded] : fonts) EXPECT_TRUE(embedded) << name;
  const std::string text = fixture::pdf_text(session.path);
  EXPECT_NE(text.find("Информация об устройстве"), std::string::npos) << text;
  EXPECT_NE(text.find("Заводской № 12345, ёлка"), std::string::npos) << text;
}

// Ten glyphs at 10 points measuring 50 means every glyph is 0.5 em; the bold face is checked at
// 60, 0.6 em, within 0.1.
TEST(PdfPage, NormalFaceIsHalfAnEmWideForEveryReportAlphabet) {
  pdf_session session;
  HPDF_Page_SetFontAndSize(session.writer.page, session.writer.normal_font, 10);
  // Ten glyphs at 10 points each: Latin, the Russian letters with Ё and ё, the numero sign.
  for (const char* text : {"Pending 87", "ЁёЖжЩщЮюЯя", "№ 870/Тест"}) {
    SCOPED_TRACE(text);
    EXPECT_NEAR(HPDF_Page_TextWidth(session.writer.page, text), 50, tolerance);
  }
  // Main headings keep the wider bold face.
  HPDF_Page_SetFontAndSize(session.writer.page, session.writer.bold_font, 10);
  EXPECT_NEAR(HPDF_Page_TextWidth(session.writer.page, "Pending 87"), 60, 0.1);
}

// `height` is the baseline advance per line, and `lines_per_page` is how many lines of that style
// fit on one page.
struct style_case {
  int style;
  std::string font;
  double size;
  double height;
  size_t lines_per_page;
};

// For body text, 44 lines put the last baseline at 794.796 - 16 × 44 = 90.796; the 45th would land
// at 74.796, so it moves to page two. Styles 7 and -1 are out of range and are expected to render
// exactly like body text.
TEST(PdfLine, EachStyleFillsAFreshPageAndBreaksToTheNext) {
  const style_case cases[] = {
      {style_body, normal_font, 14, 16, 44},        {style_subheading, normal_font, 16, 18, 39},
      {style_heading, normal_font, 18, 20, 35},     {style_main_heading, bold_font, 22, 22, 32},
      {7, normal_font, 14, 16, 44},                 {-1, normal_font, 14, 16, 44},
  };
  for (const style_case& c : cases) {
    SCOPED_TRACE("style " + std::to_string(c.style));
    pdf_session session;
    // One line more than a page holds, so exactly one line spills onto page two.
    for (size_t i = 0; i <= c.lines_per_page; ++i)
      EXPECT_EQ(pdf_line(&session.writer, ("line " + std::to_string(i + 1)).c_str(), c.style), 0);
    const auto lines = body_lines(session.save());
    ASSERT_EQ(lines.size(), c.lines_per_page + 1);
    for (size_t i = 0; i < c.lines_per_page; ++i) {
      EXPECT_EQ(lines[i].page, 1);
      EXPECT_NEAR(lines[i].y, 794.796 - c.height * double(i + 1), tolerance);
      EXPECT_EQ(lines[i].font, c.font);
      EXPECT_EQ(lines[i].size, c.size);
    }
    EXPECT_EQ(lines.back().page, 2);
    // The spilled line takes the first baseline of a fresh page, as line one did on page one.
    EXPECT_NEAR(lines.back().y, 794.796 - c.height, tolerance);
    EXPECT_EQ(lines.back().font, c.font);
    const std::string last = "line " + std::to_string(c.lines_per_page + 1);
    EXPECT_NE(fixture::pdf_text(session.path, 2).find(last), std::string::npos);
  }
}

// Empty lines take up space but draw no text, so only the two non-empty lines are found. The 44th
// line lands on the page's last baseline, 90.796.
TEST(PdfLine, BodyPageBaselinesAndEmptyLines) {
  pdf_session session;
  for (int i = 0; i < 43; ++i) pdf_line(&session.writer, "", style_body);
  EXPECT_EQ(pdf_line(&session.writer, "last on page one", style_body), 0);
  // A null line still counts as a line: it takes page two's first baseline, so the next line sits
  // one body line lower.
  EXPECT_EQ(pdf_line(&session.writer, nullptr, style_body), 0);  // starts page 2, draws nothing
  pdf_line(&session.writer, "second on page two", style_body);
  const fixture::pdf_layout layout = session.save();
  const auto lines = body_lines(layout);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].page, 1);
  EXPECT_NEAR(lines[0].y, 90.796, tolerance);
  EXPECT_EQ(lines[1].page, 2);
  EXPECT_NEAR(lines[1].y, first_line_baseline - 16, tolerance);
  EXPECT_EQ(layout.pages, 2);
}

// 89 lines are two full pages of 44 plus one, so three pages result.
TEST(PdfPage, NumbersRunOneTwoThree) {
  pdf_session session;
  for (int i = 0; i < 44 * 2 + 1; ++i) pdf_line(&session.writer, "x", style_body);
  const fixture::pdf_layout layout = session.save();
  EXPECT_EQ(fixture::pdf_page_count(session.path), 3);
  const auto numbers = page_numbers(layout);
  ASSERT_EQ(numbers.size(), 3u);
  for (int page = 1; page <= 3; ++page) {
    EXPECT_EQ(numbers[page - 1].page, page);
    EXPECT_NEAR(numbers[page - 1].x, 495.748, tolerance);
    EXPECT_EQ(numbers[page - 1].font, normal_font);
    EXPECT_EQ(numbers[page - 1].size, 14);
    const std::string text = fixture::pdf_text(session.path, page);
    EXPECT_NE(text.find(std::to_string(page)), std::string::npos);
  }
  // The writer's own page counter must agree with the pages in the file.
  EXPECT_EQ(session.writer.page_count, 3);
}

// Table rows advance 20 points, so 35 rows fill page one (the last baseline is 794.796 - 700 =
// 94.796), and rows 35 to 49 go to page two.
TEST(PdfTable, RowsAreBoxedAndSplitAcrossPages) {
  pdf_session session;
  report_table* table = filled_table(50);
  EXPECT_EQ(pdf_table(&session.writer, table), 0);
  table_free(table);
  const fixture::pdf_layout layout = session.save();
  EXPECT_EQ(layout.pages, 2);

  std::vector<fixture::pdf_text_run> first_column;
  for (const auto& text : layout.texts)
    if (std::abs(text.x - 50) < tolerance) first_column.push_back(text);
  ASSERT_EQ(first_column.size(), 50u);
  for (size_t row = 0; row < 50; ++row) {
    // For example, row 40 lands on page two at position 5, with its baseline at 794.796 - 20 × 6 =
    // 674.796.
    const size_t on_page = row < 35 ? row : row - 35;
    EXPECT_EQ(first_column[row].page, row < 35 ? 1 : 2) << row;
    EXPECT_NEAR(first_column[row].y, 794.796 - 20.0 * double(on_page + 1), tolerance) << row;
    EXPECT_EQ(first_column[row].size, 10);
    EXPECT_EQ(first_column[row].font, normal_font);
  }

  // Per row: five boxes sharing their edges, the empty columns 10 wide.
  std::vector<fixture::pdf_box> first_row;
  for (const auto& box : layout.rectangles)
    if (box.page == 1 && std::abs(box.y - (794.796 - 20 - 5)) < tolerance) first_row.push_back(box);
  ASSERT_EQ(first_row.size(), 5u);
  // The first box begins 5 points left of its text at x = 50.
  EXPECT_NEAR(first_row[0].x, 45, tolerance);
  for (size_t col = 1; col < 5; ++col)
    EXPECT_NEAR(first_row[col].x, first_row[col - 1].x + first_row[col - 1].width, tolerance);
  for (const auto& box : first_row) EXPECT_NEAR(box.height, 20, tolerance);
  EXPECT_NEAR(first_row[3].width, 10, tolerance);
  EXPECT_NEAR(first_row[4].width, 10, tolerance);
  EXPECT_GT(first_row[0].width, 10);
  // 5 boxes per row and one frame per page.
  EXPECT_EQ(layout.rectangles.size(), 50u * 5 + 2);

  const std::string page_two = fixture::pdf_text(session.path, 2);
  EXPECT_NE(page_two.find("row 35"), std::string::npos);
  EXPECT_NE(page_two.find("row 49"), std::string::npos);
  // Row 34 is the last row of page one and must not repeat on page two.
  EXPECT_EQ(page_two.find("row 34 "), std::string::npos);
}

// The image needs a 305-point slot below the current baseline: with no lines it sits at 794.796 -
// 305 = 489.796; after 25 lines it sits at 394.796 - 305 = 89.796; after 26 lines the slot no
// longer fits, and the image moves to page two.
TEST(PdfPlot, IsCentredInItsSlotAndMovesWhenTheSlotDoesNotFit) {
  fixture::support_scope support;
  report_plot* plot = plot_create(2, plot_double);
  plot_render(plot);
  struct plot_case {
    int lines_before;
    int page;
    double image_y;
  };
  // 25 body lines leave y at 394.796, 26 at 378.796 (not above 387.094).
  for (const plot_case& c : {plot_case{0, 1, 489.796}, plot_case{25, 1, 89.796}, plot_case{26, 2, 489.796}}) {
    SCOPED_TRACE(c.lines_before);
    pdf_writer writer{};
    ASSERT_EQ(pdf_create(&writer), 0);
    for (int i = 0; i < c.lines_before; ++i) pdf_line(&writer, "x", style_body);
    EXPECT_EQ(pdf_plot(&writer, plot), 0);
    // Every case saves to the same name, overwriting the previous case's file before it is read.
    const std::string path = support.file("plot.pdf");
    EXPECT_EQ(pdf_save(&writer, path.c_str()), 0);
    pdf_free(&writer);
    const fixture::pdf_layout layout = fixture::read_pdf_layout(path);
    ASSERT_EQ(layout.images.size(), 1u);
    EXPECT_EQ(layout.images[0].page, c.page);
    // Centred on A4: (595.276 - 400) / 2 = 97.638.
    EXPECT_NEAR(layout.images[0].x, 97.638, tolerance);
    EXPECT_NEAR(layout.images[0].y, c.image_y, tolerance);
    EXPECT_NEAR(layout.images[0].width, 400, tolerance);
    EXPECT_NEAR(layout.images[0].height, 300, tolerance);
    EXPECT_TRUE(fixture::pdf_is_valid(path));
  }
  plot_free(plot);
}

// libharu's state after a refused call is not to be trusted: a line, table or
// plot that libharu refuses fails the document, every later call refuses
// without touching it, and the save writes no file.
TEST(PdfErrors, ARefusedOperationFailsTheDocumentForGood) {
  // Each case makes one libharu call fail and returns what the writer's function returned.
  struct refusal_case {
    const char* name;
    int (*refused)(pdf_writer* writer);
  };
  const refusal_case cases[] = {
      {"line without its font",
       [](pdf_writer* writer) {
         writer->bold_font = nullptr;  // a handle libharu does not accept
         return pdf_line(writer, "Heading", style_main_heading);
       }},
      {"table on a page inside a text object",
       [](pdf_writer* writer) {
         // Leaves the page inside a text object, where the table's drawing calls are expected to
         // be refused.
         HPDF_Page_BeginText(writer->page);
         report_table* table = filled_table(2);
         const int result = pdf_table(writer, table);
         table_free(table);
         return result;
       }},
      {"chart on a page inside a text object",
       [](pdf_writer* writer) {
         HPDF_Page_BeginText(writer->page);
         report_plot* plot = plot_create(2, plot_double);
         const int result = pdf_plot(writer, plot);
         plot_free(plot);
         return result;
       }},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::log_capture log;
    // Created after the log capture, so messages from the session are caught.
    pdf_session session;
    EXPECT_EQ(pdf_line(&session.writer, "written", style_body), 0);
    EXPECT_EQ(c.refused(&session.writer), -1);
    EXPECT_TRUE(session.writer.failed);
    EXPECT_TRUE(log.contains("ERROR to_pdf.cpp: error_no=")) << (log.lines.empty() ? "" : log.lines[0]);
    // The line count is kept so it can be checked that the later calls log nothing new.
    const size_t logged = log.lines.size();
    EXPECT_EQ(pdf_line(&session.writer, "still refused", style_body), -1);
    // A failed document must not reach the disk, even as a partial file.
    EXPECT_NE(pdf_save(&session.writer, session.path.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(session.path));
    EXPECT_EQ(log.lines.size(), logged) << "a later call reached libharu";
  }
}

// `pdf_create` loads its fonts relative to the current directory, so from an empty directory it
// fails and leaves `doc` null.
TEST(PdfErrors, MissingFontsAndMissingDirectoryFail) {
  fixture::log_capture log;
  {
    fixture::temp_dir no_fonts;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(no_fonts.path());
    pdf_writer writer{};
    EXPECT_NE(pdf_create(&writer), 0);
    EXPECT_EQ(writer.doc, nullptr);
    // Restored before the session below, which needs the support fonts.
    std::filesystem::current_path(previous);
  }
  pdf_session session;
  // A save into a missing directory fails without creating the directory.
  EXPECT_NE(pdf_save(&session.writer, session.support.file("missing/report.pdf").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(session.support.file("missing")));
  // The refused save leaves the document usable.
  EXPECT_EQ(pdf_save(&session.writer, session.path.c_str()), 0);
  EXPECT_EQ(fixture::pdf_page_count(session.path), 1);
  // The refused save logs libharu's error number.
  EXPECT_TRUE(log.contains("ERROR to_pdf.cpp: error_no=1017"));
}

// A save whose writes fail (here through a file size limit, as on a full disk)
// leaves no cut document under any name: the regular file it opened is
// emptied, and the name goes while it still names that file; what the save did
// not open as a regular file stays. The save runs in a child so the limit ends
// with it.
TEST(PdfErrors, FailedWriteLeavesNoCutDocument) {
  // Each case prepares what lies under the target name before a save that is bound to fail
  // partway.
  struct save_case {
    const char* name;
    std::function<std::string(const fixture::temp_dir&)> prepare;  // the path to save to; empty: cannot run here
    bool stays;                                                   // something remains under the name
    const char* emptied;  // another name of the opened file, which must be left empty
  };
  std::string why_not;  // of the device row, when it cannot run here
  const save_case cases[] = {
      {"new file", [](const fixture::temp_dir& dir) { return dir.file("new.pdf"); }, false, nullptr},
      {"old report overwritten",
       [](const fixture::temp_dir& dir) {
         fixture::write_file(dir.file("old.pdf"), fixture::bytes(100, 'o'));
         return dir.file("old.pdf");
       },
       false, nullptr},
      {"directory under the name",
       [](const fixture::temp_dir& dir) {
         std::filesystem::create_directory(dir.file("folder.pdf"));
         return dir.file("folder.pdf");
       },
       true, nullptr},
      {"symbolic link to an old report",
       [](const fixture::temp_dir& dir) {
         fixture::write_file(dir.file("target.pdf"), fixture::bytes(100, 'o'));
         std::filesystem::create_symlink("target.pdf", dir.file("link.pdf"));
         return dir.file("link.pdf");
       },
       true, "target.pdf"},
      {"old report with a second hard link",
       [](const fixture::temp_dir& dir) {
         fixture::write_file(dir.file("first.pdf"), fixture::bytes(100, 'o'));
         std::filesystem::create_hard_link(dir.file("first.pdf"), dir.file("second.pdf"));
         return dir.file("second.pdf");
       },
       false, "first.pdf"},
      {"device", [&](const fixture::temp_dir& dir) { return fixture::full_device(dir, why_not); }, true, nullptr},
  };
  // One document is shared by all cases; each save runs in a forked child, so the parent's
  // document is untouched by the failures.
  pdf_session session;  // with its embedded fonts far larger than the limit
  for (const save_case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture::temp_dir dir;
    const std::string path = c.prepare(dir);
    if (path.empty()) continue;
    // Read without following links, so a link or directory can later be checked for the same type.
    const auto type = std::filesystem::symlink_status(path).type();
    // The child returns bit 1 if the save succeeded and bit 2 if no libharu error was logged; 0
    // means both held.
    const int refused = fixture::run_in_child([&] {
      fixture::log_capture log;
      fixture::limit_file_size(4096);
      return (pdf_save(&session.writer, path.c_str()) != 0 ? 0 : 1) | (log.contains("ERROR to_pdf.cpp: error_no=") ? 0 : 2);
    });
    EXPECT_EQ(refused, 0) << "fault bits";
    // A directory, a symbolic link or a device must survive with its type unchanged.
    if (c.stays)
      EXPECT_EQ(std::filesystem::symlink_status(path).type(), type);
    else
      EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(path))) << "a cut document stays";
    // The symlink's target and the first hard link name the same file that was opened, so that
    // file must be left empty rather than cut.
    if (c.emptied) {
      const std::string other = dir.file(c.emptied);
      EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(other)));
      EXPECT_EQ(fixture::read_text(other), "") << "a cut document stays as " << c.emptied;
    }
  }
  // The parent's document still saves whole after every failed save in the children.
  session.save();
  // Skipped only after the other rows have run, so their results still count.
  if (!why_not.empty()) GTEST_SKIP() << "device row: " << why_not;
}

}  // namespace

// The dispatcher: every item to the PDF writer, then the TXT writer, then one
// progress callback; open, save and close of whatever is selected.
#include <gtest/gtest.h>
#include <hpdf.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common.h"
#include "output.h"
#include "pdf_writer.h"
#include "report_probe.h"

namespace {

using fixture::read_text;

std::vector<std::string> events;
void on_progress() { events.push_back("progress"); }
void on_finish() { events.push_back("finish"); }

// A report_output as a context holds it, writing into the support directory.
struct output_setup {
  fixture::support_scope support;
  std::string pdf_path = support.file("report.pdf");
  std::string txt_path = support.file("report.txt");
  report_output out{};

  explicit output_setup(uint8_t flags) {
    events.clear();
    out.pdf_path = pdf_path.c_str();
    out.txt_path = txt_path.c_str();
    out.flags = flags;
    out.progress_callback = on_progress;
    out.finish_callback = on_finish;
  }
};

// One line, one table and one plot, the three kinds of item; each returns
// `expected`.
void write_items(report_output* out, int expected = 0) {
  EXPECT_EQ(output_line(out, style_body, "line %d", 1), expected);
  report_table* table = table_create(2, 1);
  table_set(table, 0, 0, "A");
  table_set(table, 1, 0, "B");
  EXPECT_EQ(output_table(out, table), expected);
  table_free(table);
  report_plot* plot = plot_create(2, plot_double);
  plot_render(plot);
  EXPECT_EQ(output_plot(out, plot), expected);
  plot_free(plot);
}

const std::vector<std::string> three_items_then_finish = {"progress", "progress", "progress", "finish"};

TEST(Output, NothingSelectedStillRunsEveryCallback) {
  output_setup setup(output_callbacks_enabled);
  ASSERT_EQ(output_open(&setup.out), 0);
  write_items(&setup.out);
  EXPECT_EQ(output_save(&setup.out), 0);
  EXPECT_EQ(output_close(&setup.out), 0);
  EXPECT_EQ(events, three_items_then_finish);
  EXPECT_FALSE(std::filesystem::exists(setup.pdf_path));
  EXPECT_FALSE(std::filesystem::exists(setup.txt_path));
}

TEST(Output, BothSelectedWritesEveryItemToBothFilesWithOneCallbackEach) {
  output_setup setup(output_pdf_selected | output_txt_selected | output_callbacks_enabled);
  ASSERT_EQ(output_open(&setup.out), 0);
  write_items(&setup.out);
  ASSERT_EQ(output_save(&setup.out), 0);
  EXPECT_EQ(output_close(&setup.out), 0);
  EXPECT_EQ(events, three_items_then_finish);
  EXPECT_EQ(setup.out.pdf, nullptr);
  EXPECT_EQ(setup.out.txt, nullptr);

  EXPECT_EQ(read_text(setup.txt_path), "line 1\nA   B   \n");
  EXPECT_TRUE(fixture::pdf_is_valid(setup.pdf_path));
  const fixture::pdf_layout layout = fixture::read_pdf_layout(setup.pdf_path);
  EXPECT_EQ(layout.pages, 1);
  EXPECT_EQ(layout.images.size(), 1u);
  const std::string text = fixture::pdf_text(setup.pdf_path);
  EXPECT_NE(text.find("line 1"), std::string::npos);
  EXPECT_NE(text.find("A"), std::string::npos);
}

TEST(Output, LineTextIsCutAt511BytesAndNeverReadAsAFormatAgain) {
  output_setup setup(output_pdf_selected | output_txt_selected);
  ASSERT_EQ(output_open(&setup.out), 0);
  const std::string long_text(600, 'a');
  EXPECT_EQ(output_line(&setup.out, style_body, "%s", long_text.c_str()), 0);
  EXPECT_EQ(output_line(&setup.out, style_body, "load %s", "100% %d %s %n"), 0);
  EXPECT_EQ(output_line(&setup.out, style_body, "%llu %lf 5%%", 18446744073709551615ull, 1.5), 0);
  ASSERT_EQ(output_save(&setup.out), 0);
  output_close(&setup.out);

  EXPECT_EQ(read_text(setup.txt_path),
            std::string(511, 'a') + "\nload 100% %d %s %n\n18446744073709551615 1.500000 5%\n");
  const fixture::pdf_layout layout = fixture::read_pdf_layout(setup.pdf_path);
  ASSERT_EQ(layout.texts.size(), 4u);  // page number and three lines
  EXPECT_EQ(layout.texts[1].glyphs, 511u);
  const std::string text = fixture::pdf_text(setup.pdf_path);
  EXPECT_NE(text.find("load 100% %d %s %n"), std::string::npos);
  EXPECT_NE(text.find("18446744073709551615 1.500000 5%"), std::string::npos);
}

TEST(Output, CallbacksOnlyWhenEnabledAndInstalled) {
  {
    output_setup setup(output_txt_selected);  // both installed, switched off
    ASSERT_EQ(output_open(&setup.out), 0);
    write_items(&setup.out);
    EXPECT_EQ(output_save(&setup.out), 0);
    EXPECT_EQ(output_close(&setup.out), 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(read_text(setup.txt_path), "line 1\nA   B   \n");
  }
  {
    output_setup setup(output_txt_selected | output_callbacks_enabled);
    setup.out.progress_callback = nullptr;
    setup.out.finish_callback = nullptr;
    ASSERT_EQ(output_open(&setup.out), 0);
    write_items(&setup.out);
    EXPECT_EQ(output_save(&setup.out), 0);
    EXPECT_EQ(output_close(&setup.out), 0);
    EXPECT_TRUE(events.empty());
  }
}

TEST(Output, ItemRefusedByThePdfWriterReachesNeitherTxtNorCallback) {
  output_setup setup(output_pdf_selected | output_txt_selected | output_callbacks_enabled);
  ASSERT_EQ(output_open(&setup.out), 0);
  fixture::refuse_next_item(&setup.out, fixture::refusing_writer::pdf);
  EXPECT_EQ(output_line(&setup.out, style_body, "refused"), -1);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(output_close(&setup.out), 0);
  EXPECT_EQ(read_text(setup.txt_path), "");
  EXPECT_FALSE(std::filesystem::exists(setup.pdf_path));
}

// One item that did not reach the output fails the report for good: a table
// or plot that could not be made, or an item a writer refused. Nothing after
// it is written to either file or counted, and the save refuses.
TEST(Output, OneFailedItemFailsTheWholeReport) {
  struct failure_case {
    const char* name;
    int (*fail)(report_output* out);
  };
  const failure_case cases[] = {
      {"table not made", [](report_output* out) { return output_table(out, nullptr); }},
      {"plot not made", [](report_output* out) { return output_plot(out, nullptr); }},
      {"refused by the PDF",
       [](report_output* out) {
         fixture::refuse_next_item(out, fixture::refusing_writer::pdf);
         return output_line(out, style_body, "refused");
       }},
      {"refused by the TXT",
       [](report_output* out) {
         fixture::refuse_next_item(out, fixture::refusing_writer::txt);
         return output_line(out, style_body, "refused");
       }},
  };
  for (const failure_case& c : cases) {
    SCOPED_TRACE(c.name);
    output_setup setup(output_pdf_selected | output_txt_selected | output_callbacks_enabled);
    ASSERT_EQ(output_open(&setup.out), 0);
    EXPECT_EQ(output_line(&setup.out, style_body, "before"), 0);
    EXPECT_EQ(c.fail(&setup.out), -1);
    EXPECT_TRUE(output_failed(&setup.out));
    write_items(&setup.out, -1);
    EXPECT_EQ(output_save(&setup.out), -1);
    setup.out.flags &= uint8_t(~output_callbacks_enabled);  // as a failed run does
    EXPECT_EQ(output_close(&setup.out), 0);
    EXPECT_EQ(events, std::vector<std::string>{"progress"});
    EXPECT_FALSE(std::filesystem::exists(setup.pdf_path));
    EXPECT_EQ(read_text(setup.txt_path).find("line 1"), std::string::npos);
  }
}

TEST(Output, TxtOpenFailureLeavesThePdfForCloseToRelease) {
  output_setup setup(output_pdf_selected | output_txt_selected | output_callbacks_enabled);
  setup.txt_path = setup.support.file("missing/report.txt");
  setup.out.txt_path = setup.txt_path.c_str();
  EXPECT_EQ(output_open(&setup.out), -1);
  ASSERT_NE(setup.out.pdf, nullptr);
  EXPECT_NE(setup.out.pdf->doc, nullptr);
  EXPECT_EQ(setup.out.txt, nullptr);

  setup.out.flags &= uint8_t(~output_callbacks_enabled);  // as a failed run does
  EXPECT_EQ(output_close(&setup.out), 0);
  EXPECT_EQ(setup.out.pdf, nullptr);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(std::filesystem::exists(setup.pdf_path));
}

TEST(Output, PdfOpenFailureLeavesTheTxtUnopened) {
  fixture::temp_dir no_fonts;
  output_setup setup(output_pdf_selected | output_txt_selected);
  std::filesystem::current_path(no_fonts.path());
  EXPECT_EQ(output_open(&setup.out), -1);
  EXPECT_EQ(setup.out.pdf, nullptr);
  EXPECT_EQ(setup.out.txt, nullptr);
  EXPECT_FALSE(std::filesystem::exists(setup.txt_path));
  EXPECT_EQ(output_close(&setup.out), 0);
}

// A TXT that did not reach the disk whole fails the save: a write refused at
// the flush (a full device), or one that only the close reports (as on NFS;
// here the descriptor goes behind the flushed stream, so that only fclose fails).
TEST(Output, SaveFailsWhenTheTxtCouldNotBeWrittenOrClosed) {
  fixture::temp_dir dir;
  std::string why_not;
  const std::string full = fixture::full_device(dir, why_not);
  struct txt_case {
    const char* name;
    std::string path;  // empty: no such device here
    bool close_behind;
  };
  const txt_case cases[] = {
      {"full device", full, false},
      {"close fails", dir.file("report.txt"), true},
  };
  for (const txt_case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.path.empty()) continue;
    output_setup setup(output_txt_selected | output_callbacks_enabled);
    setup.out.txt_path = c.path.c_str();
    ASSERT_EQ(output_open(&setup.out), 0);
    output_line(&setup.out, style_body, "lost");
    if (c.close_behind) {
      ASSERT_EQ(std::fflush(setup.out.txt), 0);
      close(fileno(setup.out.txt));
    }
    EXPECT_EQ(output_save(&setup.out), -1);
    setup.out.flags &= uint8_t(~output_callbacks_enabled);  // as a failed run does
    EXPECT_EQ(output_close(&setup.out), 0);
    EXPECT_EQ(setup.out.txt, nullptr);
  }
  if (full.empty()) GTEST_SKIP() << "full device row: " << why_not;
}

TEST(Output, SaveFailsWhenThePdfCannotBeWritten) {
  output_setup setup(output_pdf_selected | output_callbacks_enabled);
  setup.pdf_path = setup.support.file("missing/report.pdf");
  setup.out.pdf_path = setup.pdf_path.c_str();
  ASSERT_EQ(output_open(&setup.out), 0);
  output_line(&setup.out, style_body, "line");
  EXPECT_EQ(output_save(&setup.out), -1);
  EXPECT_EQ(output_close(&setup.out), 0);
}

// Writes that fail while the PDF is saved (as on a full disk): the save fails,
// no cut PDF is left, and the TXT closed after it keeps what was written.
TEST(Output, FailedPdfWriteLeavesNoPdfAndTheTxtAsWritten) {
  const int faults = fixture::run_in_child([] {
    output_setup setup(output_pdf_selected | output_txt_selected | output_callbacks_enabled);
    if (output_open(&setup.out) != 0) return 1;
    write_items(&setup.out);
    fixture::limit_file_size(4096);
    int bits = output_save(&setup.out) == -1 ? 0 : 2;
    output_close(&setup.out);
    if (std::filesystem::exists(setup.pdf_path)) bits |= 4;
    if (read_text(setup.txt_path).find("line 1") == std::string::npos) bits |= 8;
    return bits;
  });
  EXPECT_EQ(faults, 0) << "fault bits";
}

}  // namespace

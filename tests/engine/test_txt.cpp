// The plain-text report: lines as they are, tables as blank-padded columns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common.h"
#include "report_probe.h"
#include "to_txt.h"

namespace {

using fixture::read_text;

// Writes through the TXT writer into a fresh file and returns its bytes.
template <typename Body>
std::string written(Body body) {
  // Each writer call takes the address of the stream pointer. The file is read only after the
  // flush and close have both returned 0, so any bytes still buffered are counted too.
  fixture::temp_dir dir;
  const std::string path = dir.file("report.txt");
  FILE* stream = nullptr;
  EXPECT_EQ(txt_open(&stream, path.c_str()), 0);
  body(&stream);
  EXPECT_EQ(txt_flush(&stream), 0);
  EXPECT_EQ(txt_close(&stream), 0);
  // txt_close clears the caller's pointer, so a second close or flush sees nothing open.
  EXPECT_EQ(stream, nullptr);
  return read_text(path);
}

// Each column is as wide as its widest cell plus three blanks, and empty columns get just the
// three blanks. Here that gives 9 ("String"/"Double"/"44.770"), 6 ("Int"/"-66"), 9, 3 and 3, which
// makes 30 per row.
TEST(TxtTable, ColumnsArePaddedToTheirWidestCellPlusThree) {
  report_table* table = table_create(5, 30);
  table_set(table, 0, 0, "String");
  table_set(table, 1, 0, "Int");
  table_set(table, 2, 0, "Double");
  table_set(table, 0, 1, "Text");
  table_set_int(table, 1, 1, -66);
  // The expected text shows a double written with three decimals, so 44.77 becomes "44.770".
  table_set_double(table, 2, 1, 44.77);
  const std::string text = written([&](FILE** slot) { EXPECT_EQ(txt_table(slot, table), 0); });
  table_free(table);

  std::string expected = "String   Int   Double         \n"
                         "Text     -66   44.770         \n";
  // Rows 2 to 29 are never set. Each still comes out as 30 blanks, the sum of the five column
  // widths.
  for (int row = 2; row < 30; ++row) expected += std::string(30, ' ') + "\n";
  EXPECT_EQ(text, expected);
}

TEST(TxtTable, EdgeShapes) {
  report_table* no_rows = table_create(4, 0);
  // With no rows nothing is written, not even a newline.
  EXPECT_EQ(written([&](FILE** slot) { txt_table(slot, no_rows); }), "");
  table_free(no_rows);

  report_table* no_cols = table_create(0, 3);
  // With no columns each row is still ended, so three rows give three bare newlines.
  EXPECT_EQ(written([&](FILE** slot) { txt_table(slot, no_cols); }), "\n\n\n");
  table_free(no_cols);

  // "Тест" is four characters wide, whatever its eight bytes.
  report_table* russian = table_create(2, 2);
  table_set(russian, 0, 0, "Тест");
  // table_set takes a printf-style format, so "%%d" is stored as "%d". Column 0 stays 4 characters
  // wide ("Тест") and gets 3 blanks of padding: "%d" plus five blanks.
  table_set(russian, 0, 1, "%%d");
  table_set(russian, 1, 1, "x");
  EXPECT_EQ(written([&](FILE** slot) { txt_table(slot, russian); }),
            "Тест   " "    \n"
            "%d     " "x   \n");
  table_free(russian);
}

TEST(TxtTable, WidthsCountCharactersSoRussianColumnsLineUp) {
  struct layout_case {
    const char* name;
    std::vector<std::vector<std::string>> rows;  // cell texts, row by row
    std::string expected;
  };
  const std::string letters18 = "ЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖЖ";
  const layout_case cases[] = {
      {"two-byte letters, the three-byte numero sign and ASCII",
       {{"Сервис", "Размер кадра", "№"}, {"1", "1518", "Пройден"}, {"10", "64 Мбит/с", ""}},
       "Сервис   Размер кадра   №         \n"
       "1        1518           Пройден   \n"
       "10       64 Мбит/с                \n"},
      // Cut to 35 bytes, the cell keeps 17 whole letters and is 17 wide.
      {"a cell cut at its byte limit", {{letters18, "x"}, {"abc", "y"}},
       letters18.substr(0, 34) + "   x   \n"
       "abc" + std::string(17, ' ') + "y   \n"},
  };
  for (const layout_case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table's size comes from the first row's cell count and the number of rows. Every case
    // gives each row the same number of cells, with "" for an empty one.
    report_table* table = table_create(unsigned(c.rows[0].size()), unsigned(c.rows.size()));
    for (size_t row = 0; row < c.rows.size(); ++row)
      for (size_t col = 0; col < c.rows[row].size(); ++col)
        table_set(table, unsigned(col), unsigned(row), "%s", c.rows[row][col].c_str());
    EXPECT_EQ(written([&](FILE** slot) { txt_table(slot, table); }), c.expected);
    table_free(table);
  }
}

// txt_line writes its text verbatim with a newline and no printf processing. The second argument
// does not change the bytes; "%d", a lone "%" and "%s%n" appear as written, and "" gives an empty
// line.
TEST(TxtLine, TextsAreWrittenExactlyWhateverTheStyle) {
  const std::string text = written([](FILE** slot) {
    EXPECT_EQ(txt_line(slot, "count %d", 0), 0);
    EXPECT_EQ(txt_line(slot, "%", 3), 0);
    EXPECT_EQ(txt_line(slot, "", 1), 0);
    EXPECT_EQ(txt_line(slot, "Заголовок №1 %s%n", 7), 0);
  });
  EXPECT_EQ(text, "count %d\n%\n\nЗаголовок №1 %s%n\n");
}

// A plot adds nothing to a TXT report, yet txt_plot still reports success.
TEST(TxtPlot, WritesNothing) {
  report_plot* plot = plot_create(5, plot_double);
  const std::string text = written([&](FILE** slot) {
    txt_line(slot, "before", 0);
    EXPECT_EQ(txt_plot(slot, plot), 0);
  });
  plot_free(plot);
  EXPECT_EQ(text, "before\n");
}

TEST(TxtOpen, EmptiesAnExistingFileAndFailsInAMissingDirectory) {
  fixture::temp_dir dir;
  const std::string path = dir.file("old.txt");
  // The existing content must be gone once the file is reopened and closed again.
  std::ofstream(path) << "old content that must go\n";
  FILE* stream = nullptr;
  ASSERT_EQ(txt_open(&stream, path.c_str()), 0);
  txt_close(&stream);
  EXPECT_EQ(read_text(path), "");

  // A failed open returns -1 and leaves the pointer null. A close on that null pointer returns 0.
  EXPECT_EQ(txt_open(&stream, dir.file("missing/report.txt").c_str()), -1);
  EXPECT_EQ(stream, nullptr);
  EXPECT_EQ(txt_close(&stream), 0);
}

TEST(TxtFlush, ReportsAFileThatCouldNotBeWritten) {
  fixture::temp_dir dir;
  std::string why_not;
  const std::string full = fixture::full_device(dir, why_not);
  // full_device returns an empty path when the system offers no full device, and gives the reason
  // in why_not.
  if (full.empty()) GTEST_SKIP() << why_not;
  FILE* stream = nullptr;
  ASSERT_EQ(txt_open(&stream, full.c_str()), 0);
  // The line waits in the stream's buffer, so the failed write surfaces only at txt_flush.
  txt_line(&stream, "this line never reaches the disk", 0);
  EXPECT_EQ(txt_flush(&stream), -1);
  txt_close(&stream);
  EXPECT_EQ(txt_flush(&stream), 0);  // nothing open, nothing to lose
}

// A write that only the close reports (as on NFS) fails the close. Here the
// descriptor goes behind the flushed stream, so that only fclose fails.
TEST(TxtClose, ReportsACloseThatFailed) {
  fixture::temp_dir dir;
  FILE* stream = nullptr;
  ASSERT_EQ(txt_open(&stream, dir.file("report.txt").c_str()), 0);
  txt_line(&stream, "flushed", 0);
  ASSERT_EQ(txt_flush(&stream), 0);
  // The flush above has emptied the buffer. fclose then has nothing left to write, and only its
  // close of the already-closed descriptor can fail; the pointer is still cleared.
  close(fileno(stream));
  EXPECT_EQ(txt_close(&stream), -1);
  EXPECT_EQ(stream, nullptr);
}

// A FIFO that nobody reads is refused at once instead of holding the run; with
// a reader, a report far larger than the pipe gets through to one that reads
// late. The child is killed if the open hangs.
TEST(TxtOpen, FifoWithoutAReaderFailsAtOnceAndWithOneTakesTheWholeReport) {
  fixture::temp_dir dir;
  const std::string fifo = dir.file("report.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // 63 characters plus the newline make 64 bytes a line, so the 4096 lines come to 262144 bytes.
  const std::string line(63, 'x');
  constexpr int line_count = 4096;  // 256 KiB, four times a pipe's buffer
  // run_in_child bounds the child by its second argument. As the message below reads, it reports
  // -1 for a hang and the returned fault bits otherwise.
  const int faults = fixture::run_in_child(
      [&] {
        FILE* stream = nullptr;
        // Bit 1: the open with no reader must fail at once and leave the pointer null.
        int bits = txt_open(&stream, fifo.c_str()) == -1 && !stream ? 0 : 1;
        txt_close(&stream);
        // The reader is opened non-blocking so that this open does not wait for a writer.
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        if (reader < 0 || txt_open(&stream, fifo.c_str()) != 0) return bits | 2;
        std::string received;
        std::thread late_reader([&] {
          // The delay lets the writer fill the pipe, so txt_line and txt_flush must wait for room
          // instead of failing.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          // Once switched back to blocking, read waits on an empty pipe. It returns 0 only when
          // the writer has closed, which ends the loop.
          fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
          char buffer[4096];
          for (ssize_t count; (count = read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, size_t(count));
        });
        for (int i = 0; i < line_count; ++i) txt_line(&stream, line.c_str(), 0);
        if (txt_flush(&stream) != 0) bits |= 4;
        if (txt_close(&stream) != 0) bits |= 8;
        // The join comes after txt_close because the reader sees end of file only once the write
        // end is closed. Joining first would leave both sides waiting.
        late_reader.join();
        close(reader);
        if (received.size() != size_t(line_count) * (line.size() + 1)) bits |= 16;
        return bits;
      },
      20);
  EXPECT_EQ(faults, 0) << "fault bits; -1: the open hung";
  // Only the FIFO itself is left in the directory.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"report.txt"});
}

}  // namespace

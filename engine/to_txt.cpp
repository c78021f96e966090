#include "to_txt.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>

#include "common.h"
#include "file_io.h"

int txt_open(FILE** slot, const char* path) {
  *slot = nullptr;
  const int fd = open_for_writing(path);
  if (fd < 0) return -1;
  *slot = fdopen(fd, "w");
  if (*slot) return 0;
  close(fd);
  return -1;
}

int txt_close(FILE** slot) {
  // Some file systems report a lost write only when the file is closed.
  const bool closed = !*slot || std::fclose(*slot) == 0;
  *slot = nullptr;
  return closed ? 0 : -1;
}

// A formatted write can fail for want of memory without marking the stream:
// every write is looked at.
int txt_line(FILE** slot, const char* text, int) {
  if (!*slot) return -1;
  if (txt_printf(*slot, "%s", text ? text : "") < 0 || txt_printf(*slot, "\n") < 0) return -1;
  return 0;
}

int txt_table(FILE** slot, const report_table* table) {
  if (!*slot) return -1;
  // Every row of the table lines up: a column is as wide as its longest cell,
  // counted in characters so that Cyrillic cells line up with Latin ones.
  // Column counts are 8-bit: the widths need no allocation that could fail.
  size_t widths[256] = {};
  for (unsigned row = 0; row < table->rows; ++row)
    for (unsigned col = 0; col < table->cols; ++col)
      widths[col] = std::max(widths[col], text_width(table_cell(table, col, row)));

  for (unsigned row = 0; row < table->rows; ++row) {
    for (unsigned col = 0; col < table->cols; ++col) {
      const char* text = table_cell(table, col, row);
      if (txt_printf(*slot, "%s", text) < 0) return -1;
      for (size_t blanks = widths[col] + 3 - text_width(text); blanks > 0; --blanks)
        if (txt_printf(*slot, " ") < 0) return -1;
    }
    if (txt_printf(*slot, "\n") < 0) return -1;
  }
  return 0;
}

int txt_plot(FILE**, const report_plot*) { return 0; }

int txt_flush(FILE** slot) {
  if (!*slot) return 0;
  const bool flushed = std::fflush(*slot) == 0;
  return flushed && !std::ferror(*slot) ? 0 : -1;
}

int txt_printf(FILE* stream, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = std::vfprintf(stream, format, args);
  va_end(args);
  return length;
}

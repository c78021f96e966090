#include "to_pdf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "common.h"
#include "file_io.h"
#include "logger.h"
#include "pdf_writer.h"

namespace {

struct style_metrics {
  bool bold;
  float size;
  float height;
};

constexpr style_metrics style_table[] = {{false, 14, 16}, {false, 16, 18}, {false, 18, 20}, {true, 22, 22}};

constexpr float text_left = 40;
constexpr float table_left = 50;
constexpr float table_font_size = 10;
constexpr float table_row_height = 20;
constexpr float plot_slot_height = 310;
constexpr float plot_image_width = 400;
constexpr float plot_image_height = 300;

const style_metrics& metrics_of(int style) {
  const bool known = style >= 0 && style < int(sizeof style_table / sizeof style_table[0]);
  return style_table[known ? style : 0];
}

void pdf_error_handler(HPDF_STATUS error_number, HPDF_STATUS detail_number, void*) {
  LOG_ERROR("error_no=%04X, detail_no=%u", static_cast<unsigned>(error_number), static_cast<unsigned>(detail_number));
}

// libharu keeps a failure on the document until it is reset; every operation
// starts clean so one refused item does not refuse all later ones.
void clear_error(pdf_writer* writer) { HPDF_ResetError(writer->doc); }

void format_page_number(char buffer[16], int number) { std::snprintf(buffer, 16, "%d", number); }

// Starts a framed, numbered page at the end of the document; 0 or nonzero.
int pdf_new_page(pdf_writer* writer) {
  writer->page = HPDF_AddPage(writer->doc);
  if (!writer->page) {
    LOG_ERROR("cannot create PdfPage object");
    return -1;
  }
  HPDF_Page page = writer->page;
  HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  const float width = HPDF_Page_GetWidth(page);
  const float height = HPDF_Page_GetHeight(page);
  HPDF_Page_SetLineWidth(page, 1);
  HPDF_Page_Rectangle(page, 0.05f * width, 0.05f * height + 15, width - 0.1f * width, height - 0.1f * height - 15);
  if (HPDF_Page_Stroke(page) != HPDF_OK) return -1;
  writer->y = height - (0.05f * height + 20 - 15);
  writer->page_count += 1;

  char number[16] = {};
  format_page_number(number, writer->page_count);
  HPDF_Page_SetFontAndSize(page, writer->normal_font, 14);
  HPDF_Page_BeginText(page);
  HPDF_Page_TextOut(page, width - 0.1f * width - 40, 30, number);
  HPDF_Page_EndText(page);
  return 0;
}

// True when an item of the given height no longer fits above the frame's bottom margin.
bool pdf_needs_new_page(const pdf_writer* writer, float item_height) {
  const float limit = 0.05f * HPDF_Page_GetHeight(writer->page) + 20 + 15;
  return writer->y - item_height <= limit;
}

// Moves down by the item's height, on a new page when it does not fit.
void make_room(pdf_writer* writer, float item_height) {
  if (pdf_needs_new_page(writer, item_height)) pdf_new_page(writer);
  writer->y -= item_height;
}

// Each font is reported on its own: a missing first file must not hide the second.
const char* load_font(HPDF_Doc doc, const char* file_name) {
  HPDF_ResetError(doc);
  return HPDF_LoadTTFontFromFile(doc, file_name, HPDF_TRUE);
}

HPDF_Font font_by_name(HPDF_Doc doc, const char* name) { return name ? HPDF_GetFont(doc, name, "UTF-8") : nullptr; }

// Writes the document that HPDF_SaveToStream built to `fd`; false (errno set)
// when a write fails.
bool write_document(HPDF_Doc doc, int fd) {
  HPDF_ResetStream(doc);
  std::vector<HPDF_BYTE> chunk(64 * 1024);
  for (;;) {
    HPDF_UINT32 size = HPDF_UINT32(chunk.size());
    const HPDF_STATUS status = HPDF_ReadFromStream(doc, chunk.data(), &size);
    if (status != HPDF_OK && status != HPDF_STREAM_EOF) {
      errno = EIO;
      return false;
    }
    if (!write_fully(fd, chunk.data(), size)) return false;
    if (status == HPDF_STREAM_EOF) return true;
  }
}

}  // namespace

int pdf_create(pdf_writer* writer) {
  *writer = pdf_writer{};
  writer->doc = HPDF_New(pdf_error_handler, nullptr);
  if (!writer->doc) {
    LOG_ERROR("cannot create PdfDoc object");
    return -1;
  }
  HPDF_SetCompressionMode(writer->doc, HPDF_COMP_ALL);
  HPDF_UseUTFEncodings(writer->doc);
  HPDF_SetCurrentEncoder(writer->doc, "UTF-8");
  // libharu reads the font files again when saving: they must stay until then.
  const char* bold_name = load_font(writer->doc, "terminess_bold.ttf");
  const char* normal_name = load_font(writer->doc, "terminess_normal.ttf");
  writer->bold_font = font_by_name(writer->doc, bold_name);
  writer->normal_font = font_by_name(writer->doc, normal_name);
  // A report without its fonts would be a PDF without text.
  if (!writer->bold_font || !writer->normal_font || pdf_new_page(writer) != 0) {
    pdf_free(writer);
    return -1;
  }
  return 0;
}

int pdf_line(pdf_writer* writer, const char* text, int style) {
  clear_error(writer);
  const style_metrics& metrics = metrics_of(style);
  if (pdf_needs_new_page(writer, metrics.height)) pdf_new_page(writer);
  HPDF_Page_SetFontAndSize(writer->page, metrics.bold ? writer->bold_font : writer->normal_font, metrics.size);
  writer->y -= metrics.height;
  if (!text || !*text) return 0;
  if (HPDF_Page_BeginText(writer->page) != HPDF_OK) return -1;
  HPDF_Page_TextOut(writer->page, text_left, writer->y, text);
  return HPDF_Page_EndText(writer->page) == HPDF_OK ? 0 : -1;
}

int pdf_table(pdf_writer* writer, const report_table* table) {
  clear_error(writer);
  // Every row lines up: a column is as wide as its widest cell in the table font.
  std::vector<float> widths(table->cols, 0);
  for (unsigned row = 0; row < table->rows; ++row) {
    make_room(writer, table_row_height);
    HPDF_Page page = writer->page;
    HPDF_Page_SetFontAndSize(page, writer->normal_font, table_font_size);
    if (row == 0)
      for (unsigned col = 0; col < table->cols; ++col)
        for (unsigned other = 0; other < table->rows; ++other)
          widths[col] = std::max(widths[col], float(HPDF_Page_TextWidth(page, table_cell(table, col, other))));
    float x = table_left;
    for (unsigned col = 0; col < table->cols; ++col) {
      HPDF_Page_BeginText(page);
      HPDF_Page_TextOut(page, x, writer->y, table_cell(table, col, row));
      HPDF_Page_EndText(page);
      HPDF_Page_SetLineWidth(page, 1);
      HPDF_Page_Rectangle(page, x - 5, writer->y - 5, widths[col] + 10, table_row_height);
      HPDF_Page_Stroke(page);
      x += widths[col] + 10;
    }
  }
  return 0;
}

int pdf_plot(pdf_writer* writer, const report_plot* plot) {
  clear_error(writer);
  const float x = (HPDF_Page_GetWidth(writer->page) - plot_image_width) * 0.5f;
  make_room(writer, plot_slot_height);
  HPDF_Image image = HPDF_LoadRawImageFromMem(writer->doc, plot->raster, HPDF_UINT(plot->width),
                                              HPDF_UINT(plot->height), HPDF_CS_DEVICE_RGB, 8);
  HPDF_Page_DrawImage(writer->page, image, x, writer->y + 5, plot_image_width, plot_image_height);
  return 0;
}

// The document is built in memory and written here, so that every write and
// the close are checked and a save that fails after it opened the file can
// remove what it wrote. Failures are logged as libharu logs its own.
int pdf_save(pdf_writer* writer, const char* path) {
  clear_error(writer);
  const HPDF_STATUS built = HPDF_SaveToStream(writer->doc);
  if (built != HPDF_OK) return int(built);
  const int fd = open_for_writing(path);
  if (fd < 0) {
    pdf_error_handler(HPDF_FILE_OPEN_ERROR, HPDF_STATUS(errno), nullptr);
    return int(HPDF_FILE_OPEN_ERROR);
  }
  bool written = write_document(writer->doc, fd);
  int error = errno;
  struct stat opened;
  const bool regular = fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode);
  // A cut document is no report under any name: a link to the file, or a
  // second name of it, would keep it when the name goes.
  if (!written && regular) {
    [[maybe_unused]] const int emptied = ftruncate(fd, 0);  // failing that, the name still goes
  }
  if (close(fd) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written) return int(HPDF_OK);
  pdf_error_handler(HPDF_FILE_IO_ERROR, HPDF_STATUS(error), nullptr);
  // Only the regular file this save opened goes, and only while the name still names it.
  struct stat named;
  if (regular && lstat(path, &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino)
    unlink(path);
  return int(HPDF_FILE_IO_ERROR);
}

int pdf_free(pdf_writer* writer) {
  if (writer->doc) HPDF_Free(writer->doc);
  *writer = pdf_writer{};
  return 0;
}

int pdf_open(pdf_writer** slot) {
  *slot = new (std::nothrow) pdf_writer{};
  if (*slot && pdf_create(*slot) == 0) return 0;
  if (!*slot) LOG_ERROR("cannot create PdfDoc object");
  pdf_close(slot);
  return -1;
}

int pdf_close(pdf_writer** slot) {
  if (*slot) pdf_free(*slot);
  delete *slot;
  *slot = nullptr;
  return 0;
}

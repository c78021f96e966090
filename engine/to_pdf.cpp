#include "to_pdf.h"

#include <hpdf_encoder.h>
#include <hpdf_utils.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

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

void log_pdf_error(HPDF_STATUS error_number, HPDF_STATUS detail_number) {
  LOG_ERROR("error_no=%04X, detail_no=%u", static_cast<unsigned>(error_number), static_cast<unsigned>(detail_number));
}

// libharu's handler: whatever it reports loses the document.
void pdf_error_handler(HPDF_STATUS error_number, HPDF_STATUS detail_number, void* user_data) {
  log_pdf_error(error_number, detail_number);
  static_cast<pdf_writer*>(user_data)->failed = true;
}

// libharu uses what its allocator returns without looking, so a failed
// allocation never returns: it jumps back to the entry point of the writer
// that called libharu, which gives the document up.
std::jmp_buf* allocation_escape = nullptr;

void* pdf_allocate(HPDF_UINT size) {
  void* memory = std::malloc(size);
  if (!memory && allocation_escape) std::longjmp(*allocation_escape, 1);
  return memory;
}

void pdf_release(void* memory) { std::free(memory); }

// libharu's own UTF-8 encoding of a text takes its buffer from malloc and
// writes into it unchecked; this one does the same and, short of memory, jumps
// back as the allocator does. libharu frees the buffer with free.
char* encode_utf8_text(HPDF_Encoder encoder, const char* text, HPDF_UINT length, HPDF_UINT* encoded_length) {
  char* encoded = static_cast<char*>(std::malloc(size_t(length) * 2));
  if (!encoded && allocation_escape) std::longjmp(*allocation_escape, 1);
  if (!encoded) return nullptr;
  HPDF_ParseText_Rec state;
  HPDF_Encoder_SetParseText(encoder, &state, reinterpret_cast<const HPDF_BYTE*>(text), length);
  char* end = encoded;
  for (HPDF_UINT i = 0; i < length; ++i) {
    if (HPDF_Encoder_ByteType(encoder, &state) == HPDF_BYTE_TYPE_TRIAL) continue;
    HPDF_UNICODE code = HPDF_Encoder_ToUnicode(encoder, 0);
    HPDF_UInt16Swap(&code);
    std::memcpy(end, &code, 2);
    end += 2;
  }
  *encoded_length = HPDF_UINT(end - encoded);
  return encoded;
}

// False once the document has failed; a failure libharu keeps without
// calling its handler counts as well.
bool intact(pdf_writer* writer) {
  if (!writer->failed && HPDF_GetError(writer->doc) != HPDF_OK) writer->failed = true;
  return !writer->failed;
}

// Runs one writer operation (0 or -1) on a document that has not failed, with
// a failed allocation jumping back here. The operation's frames are jumped
// over: nothing in them may need a destructor.
template <typename operation>
int guarded(pdf_writer* writer, const operation& body) {
  if (writer->failed) return -1;
  std::jmp_buf escape;
  if (setjmp(escape) != 0) {
    allocation_escape = nullptr;
    writer->failed = true;
    return -1;
  }
  allocation_escape = &escape;
  const int result = body();
  allocation_escape = nullptr;
  if (result != 0) writer->failed = true;
  return intact(writer) ? 0 : -1;
}

void format_page_number(char buffer[16], int number) { std::snprintf(buffer, 16, "%d", number); }

// Starts a framed, numbered page at the end of the document; 0 or -1.
int pdf_new_page(pdf_writer* writer) {
  writer->page = HPDF_AddPage(writer->doc);
  if (!writer->page || !intact(writer)) {
    LOG_ERROR("cannot create PdfPage object");
    return -1;
  }
  HPDF_Page page = writer->page;
  if (HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT) != HPDF_OK) return -1;
  const float width = HPDF_Page_GetWidth(page);
  const float height = HPDF_Page_GetHeight(page);
  if (!intact(writer) || HPDF_Page_SetLineWidth(page, 1) != HPDF_OK ||
      HPDF_Page_Rectangle(page, 0.05f * width, 0.05f * height + 15, width - 0.1f * width,
                          height - 0.1f * height - 15) != HPDF_OK ||
      HPDF_Page_Stroke(page) != HPDF_OK)
    return -1;
  writer->y = height - (0.05f * height + 20 - 15);
  writer->page_count += 1;

  char number[16] = {};
  format_page_number(number, writer->page_count);
  if (HPDF_Page_SetFontAndSize(page, writer->normal_font, 14) != HPDF_OK || HPDF_Page_BeginText(page) != HPDF_OK ||
      HPDF_Page_TextOut(page, width - 0.1f * width - 40, 30, number) != HPDF_OK || HPDF_Page_EndText(page) != HPDF_OK)
    return -1;
  return 0;
}

// True when an item of the given height no longer fits above the frame's bottom margin.
bool pdf_needs_new_page(const pdf_writer* writer, float item_height) {
  const float limit = 0.05f * HPDF_Page_GetHeight(writer->page) + 20 + 15;
  return writer->y - item_height <= limit;
}

// Moves down by the item's height, on a new page when it does not fit; 0 or -1.
int make_room(pdf_writer* writer, float item_height) {
  if (pdf_needs_new_page(writer, item_height) && pdf_new_page(writer) != 0) return -1;
  writer->y -= item_height;
  return 0;
}

// Each font is reported on its own: a missing first file must not hide the
// second, so the error the first left is cleared, not the document's failure.
const char* load_font(HPDF_Doc doc, const char* file_name) {
  HPDF_ResetError(doc);
  return HPDF_LoadTTFontFromFile(doc, file_name, HPDF_TRUE);
}

HPDF_Font font_by_name(HPDF_Doc doc, const char* name) { return name ? HPDF_GetFont(doc, name, "UTF-8") : nullptr; }

// The document with both fonts and its first page; 0 or -1.
int build_document(pdf_writer* writer) {
  writer->doc = HPDF_NewEx(pdf_error_handler, pdf_allocate, pdf_release, 0, writer);
  if (!writer->doc) {
    LOG_ERROR("cannot create PdfDoc object");
    return -1;
  }
  if (HPDF_SetCompressionMode(writer->doc, HPDF_COMP_ALL) != HPDF_OK || HPDF_UseUTFEncodings(writer->doc) != HPDF_OK ||
      HPDF_SetCurrentEncoder(writer->doc, "UTF-8") != HPDF_OK)
    return -1;
  HPDF_Encoder encoder = HPDF_GetEncoder(writer->doc, "UTF-8");
  if (!encoder || !intact(writer)) return -1;
  encoder->encode_text_fn = encode_utf8_text;
  // libharu reads the font files again when saving: they must stay until then.
  const char* bold_name = load_font(writer->doc, "terminess_bold.ttf");
  const char* normal_name = load_font(writer->doc, "terminess_normal.ttf");
  if (!writer->failed) {
    writer->bold_font = font_by_name(writer->doc, bold_name);
    writer->normal_font = font_by_name(writer->doc, normal_name);
  }
  // A report without its fonts would be a PDF without text.
  if (!writer->bold_font || !writer->normal_font || !intact(writer)) return -1;
  return pdf_new_page(writer);
}

int write_line(pdf_writer* writer, const char* text, int style) {
  const style_metrics& metrics = metrics_of(style);
  if (pdf_needs_new_page(writer, metrics.height) && pdf_new_page(writer) != 0) return -1;
  if (HPDF_Page_SetFontAndSize(writer->page, metrics.bold ? writer->bold_font : writer->normal_font, metrics.size) !=
      HPDF_OK)
    return -1;
  writer->y -= metrics.height;
  if (!text || !*text) return 0;
  if (HPDF_Page_BeginText(writer->page) != HPDF_OK ||
      HPDF_Page_TextOut(writer->page, text_left, writer->y, text) != HPDF_OK)
    return -1;
  return HPDF_Page_EndText(writer->page) == HPDF_OK ? 0 : -1;
}

// Every row lines up: a column is as wide as its widest cell in the table font.
int measure_columns(pdf_writer* writer, const report_table* table, float widths[]) {
  for (unsigned col = 0; col < table->cols; ++col) {
    widths[col] = 0;
    for (unsigned row = 0; row < table->rows; ++row) {
      widths[col] = std::max(widths[col], float(HPDF_Page_TextWidth(writer->page, table_cell(table, col, row))));
      if (!intact(writer)) return -1;
    }
  }
  return 0;
}

int write_table_row(pdf_writer* writer, const report_table* table, unsigned row, const float widths[]) {
  HPDF_Page page = writer->page;
  float x = table_left;
  for (unsigned col = 0; col < table->cols; ++col) {
    if (HPDF_Page_BeginText(page) != HPDF_OK || HPDF_Page_TextOut(page, x, writer->y, table_cell(table, col, row)) != HPDF_OK ||
        HPDF_Page_EndText(page) != HPDF_OK || HPDF_Page_SetLineWidth(page, 1) != HPDF_OK ||
        HPDF_Page_Rectangle(page, x - 5, writer->y - 5, widths[col] + 10, table_row_height) != HPDF_OK ||
        HPDF_Page_Stroke(page) != HPDF_OK)
      return -1;
    x += widths[col] + 10;
  }
  return 0;
}

int write_table(pdf_writer* writer, const report_table* table) {
  // Column counts are 8-bit: the widths need no allocation that could fail.
  float widths[256];
  for (unsigned row = 0; row < table->rows; ++row) {
    if (make_room(writer, table_row_height) != 0 ||
        HPDF_Page_SetFontAndSize(writer->page, writer->normal_font, table_font_size) != HPDF_OK)
      return -1;
    if (row == 0 && measure_columns(writer, table, widths) != 0) return -1;
    if (write_table_row(writer, table, row, widths) != 0) return -1;
  }
  return 0;
}

int write_plot(pdf_writer* writer, const report_plot* plot) {
  const float x = (HPDF_Page_GetWidth(writer->page) - plot_image_width) * 0.5f;
  if (make_room(writer, plot_slot_height) != 0) return -1;
  HPDF_Image image = HPDF_LoadRawImageFromMem(writer->doc, plot->raster, HPDF_UINT(plot->width),
                                              HPDF_UINT(plot->height), HPDF_CS_DEVICE_RGB, 8);
  if (!image || !intact(writer)) return -1;
  return HPDF_Page_DrawImage(writer->page, image, x, writer->y + 5, plot_image_width, plot_image_height) == HPDF_OK
             ? 0
             : -1;
}

// The save's chunks: held before the output opens, so a save that has begun
// never runs short of memory.
HPDF_BYTE save_chunk[64 * 1024];

// Writes the document that HPDF_SaveToStream built to `fd`; false (errno set)
// when a write fails.
bool write_document(pdf_writer* writer, int fd) {
  bool written = false;
  const int read = guarded(writer, [&] {
    if (HPDF_ResetStream(writer->doc) != HPDF_OK) return -1;
    for (;;) {
      HPDF_UINT32 size = HPDF_UINT32(sizeof save_chunk);
      const HPDF_STATUS status = HPDF_ReadFromStream(writer->doc, save_chunk, &size);
      if (status != HPDF_OK && status != HPDF_STREAM_EOF) return -1;
      if (!write_fully(fd, save_chunk, size)) return 0;
      if (status == HPDF_STREAM_EOF) {
        written = true;
        return 0;
      }
    }
  });
  if (read != 0) errno = EIO;
  return read == 0 && written;
}

}  // namespace

int pdf_create(pdf_writer* writer) {
  *writer = pdf_writer{};
  if (guarded(writer, [writer] { return build_document(writer); }) != 0) {
    pdf_free(writer);
    return -1;
  }
  return 0;
}

int pdf_line(pdf_writer* writer, const char* text, int style) {
  return guarded(writer, [&] { return write_line(writer, text, style); });
}

int pdf_table(pdf_writer* writer, const report_table* table) {
  return guarded(writer, [&] { return write_table(writer, table); });
}

int pdf_plot(pdf_writer* writer, const report_plot* plot) {
  return guarded(writer, [&] { return write_plot(writer, plot); });
}

// The document is built in memory and written here, so that every write and
// the close are checked and a save that fails after it opened the file can
// remove what it wrote. Failures are logged as libharu logs its own.
int pdf_save(pdf_writer* writer, const char* path) {
  if (guarded(writer, [writer] { return HPDF_SaveToStream(writer->doc) == HPDF_OK ? 0 : -1; }) != 0)
    return int(HPDF_INVALID_DOCUMENT);
  const int fd = open_for_writing(path);
  if (fd < 0) {
    log_pdf_error(HPDF_FILE_OPEN_ERROR, HPDF_STATUS(errno));
    return int(HPDF_FILE_OPEN_ERROR);
  }
  bool written = write_document(writer, fd);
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
  log_pdf_error(HPDF_FILE_IO_ERROR, HPDF_STATUS(error));
  // Only the regular file this save opened goes, and only while the name still names it.
  struct stat named;
  if (regular && lstat(path, &named) == 0 && same_file(identity_of(opened), named))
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

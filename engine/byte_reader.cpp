/*
 * Bounds-checked little-endian reads from a byte view. Every reader checks its range with
 * view_contains first; a range outside the view reads as zero or as empty text.
 */
#include "byte_reader.h"

#include <cstring>

bool view_contains(byte_view view, size_t offset, size_t size) {
  // Comparing with view.size - offset instead of offset + size cannot overflow. With size 10 and
  // offset 8, a read of 4 bytes fails because 4 > 2.
  return view.data != nullptr && offset <= view.size && size <= view.size - offset;
}

byte_view view_slice(byte_view view, size_t offset, size_t size) {
  if (!view_contains(view, offset, size)) return byte_view{nullptr, 0};
  return byte_view{view.data + offset, size};
}

static uint64_t read_le(byte_view view, size_t offset, size_t width) {
  if (!view_contains(view, offset, width)) return 0;
  uint64_t value = 0;
  // Byte i goes to bits 8i and up, so bytes 0x34 0x12 read as 0x1234.
  for (size_t i = 0; i < width; ++i) value |= uint64_t(view.data[offset + i]) << (8 * i);
  return value;
}

uint8_t read_u8(byte_view view, size_t offset) { return uint8_t(read_le(view, offset, 1)); }
uint16_t read_u16(byte_view view, size_t offset) { return uint16_t(read_le(view, offset, 2)); }
uint32_t read_u32(byte_view view, size_t offset) { return uint32_t(read_le(view, offset, 4)); }
uint64_t read_u64(byte_view view, size_t offset) { return read_le(view, offset, 8); }

void read_text(byte_view view, size_t offset, size_t width, char* out) {
  size_t length = 0;
  if (view_contains(view, offset, width)) {
    while (length < width && view.data[offset + length] != 0) ++length;
    std::memcpy(out, view.data + offset, length);
  }
  out[length] = '\0';
}

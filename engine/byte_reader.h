// The one way the engine reads a measurement file: little-endian values at an
// offset inside a view of known size. A read outside the view yields zeros, so
// no caller can reach past the file, whatever the file's header claims.
#pragma once

#include <cstddef>
#include <cstdint>

struct byte_view {
  const uint8_t* data;
  size_t size;
};

// The part of `view` from `offset` for `size` bytes; an empty view (null data)
// when that range does not lie inside `view`.
byte_view view_slice(byte_view view, size_t offset, size_t size);
bool view_contains(byte_view view, size_t offset, size_t size);

uint8_t read_u8(byte_view view, size_t offset);
uint16_t read_u16(byte_view view, size_t offset);
uint32_t read_u32(byte_view view, size_t offset);
uint64_t read_u64(byte_view view, size_t offset);

// Copies the text of a `width`-byte field into `out` (at least width + 1 bytes):
// up to its first zero byte or the end of the field, always terminated.
void read_text(byte_view view, size_t offset, size_t width, char* out);

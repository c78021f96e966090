// CRC-32 of ISO/IEC 3309 / ITU-T V.42, the same values as zlib's crc32.
#pragma once

#include <cstddef>
#include <cstdint>

// Start with 0; feed the previous result to continue over more bytes. Null bytes give 0.
uint32_t crc32_update(uint32_t previous, const uint8_t* bytes, size_t length);
// Marks the table for rebuilding on the next use.
void crc32_free_table();

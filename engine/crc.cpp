#include "crc.h"

namespace {

// Exponents of the generator polynomial x^32 + x^26 + ... + 1, without x^32.
const int polynomial_exponents[] = {0, 1, 2, 4, 5, 7, 8, 10, 11, 12, 16, 22, 23, 26};

// Static storage: the table cannot fail to exist, only be out of date.
uint32_t crc_table[256];
bool crc_table_built = false;

// Fills the byte-wise table for the reflected polynomial (0xEDB88320).
void build_crc_table() {
  uint32_t polynomial = 0;
  for (int exponent : polynomial_exponents) polynomial |= 1u << (31 - exponent);
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t value = n;
    for (int bit = 0; bit < 8; ++bit) value = (value & 1u) ? (value >> 1) ^ polynomial : value >> 1;
    crc_table[n] = value;
  }
  crc_table_built = true;
}

}  // namespace

uint32_t crc32_update(uint32_t previous, const uint8_t* bytes, size_t length) {
  if (!bytes) return 0;
  if (!crc_table_built) build_crc_table();
  uint32_t value = ~previous;
  for (size_t i = 0; i < length; ++i) value = crc_table[(value ^ bytes[i]) & 0xFFu] ^ (value >> 8);
  return ~value;
}

void crc32_free_table() { crc_table_built = false; }

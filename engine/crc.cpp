// Placeholder until the CRC routine lands.
#include "crc.h"
uint32_t crc32_update(uint32_t, const uint8_t*, size_t) { return 0; }
void crc32_free_table() {}

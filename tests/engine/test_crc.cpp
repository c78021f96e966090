// The table-driven CRC must give zlib's values, agree with the fixture's
// bit-by-bit routine and continue a computation over split buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "crc.h"
#include "rbf_builder.h"

namespace {

// Lengths are always given explicitly, so the terminating zero is never hashed.
const uint8_t* bytes_of(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(Crc, KnownValues) {
  // 0xCBF43926 is the standard CRC-32 check value for "123456789".
  EXPECT_EQ(crc32_update(0, bytes_of("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(crc32_update(0, bytes_of(""), 0), 0u);
  // A null buffer yields 0 whatever length or starting value is given, not the starting value.
  EXPECT_EQ(crc32_update(0, nullptr, 5), 0u);
  EXPECT_EQ(crc32_update(0x12345678u, nullptr, 0), 0u);
  const uint8_t zero = 0;
  EXPECT_EQ(crc32_update(0, &zero, 1), 0xD202EF8Du);
}

TEST(Crc, MatchesTheBitwiseRoutineOnRandomBuffers) {
  // A fixed seed makes a failing buffer repeat on every run; uint8_t() keeps the low byte of each
  // draw.
  std::mt19937 random(20240601);
  for (size_t length : {1u, 2u, 3u, 7u, 64u, 255u, 256u, 1000u, 4097u}) {
    fixture::bytes data(length);
    for (uint8_t& byte : data) byte = uint8_t(random());
    EXPECT_EQ(crc32_update(0, data.data(), data.size()), fixture::crc32(data)) << "length " << length;
  }
}

TEST(Crc, ContinuesOverSplitBuffers) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  const size_t length = std::strlen(text);
  const uint32_t whole = crc32_update(0, bytes_of(text), length);
  EXPECT_EQ(whole, 0x414FA339u);
  for (size_t split = 0; split <= length; ++split) {
    // The first part's CRC is the starting value for the rest; splits 0 and length check an empty
    // part at either end.
    const uint32_t first = crc32_update(0, bytes_of(text), split);
    EXPECT_EQ(crc32_update(first, bytes_of(text) + split, length - split), whole) << "split " << split;
  }
}

TEST(Crc, RebuildsAfterTheTableWasFreed) {
  crc32_free_table();
  EXPECT_EQ(crc32_update(0, bytes_of("123456789"), 9), 0xCBF43926u);
  // Freeing twice in a row must not keep the next update from rebuilding the table.
  crc32_free_table();
  crc32_free_table();
  EXPECT_EQ(crc32_update(0, bytes_of("123456789"), 9), 0xCBF43926u);
}

}  // namespace

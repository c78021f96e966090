// The fixture builder must itself be right: its CRC and its layout are what
// every other test trusts.
#include <gtest/gtest.h>

#include <cstring>

#include "rbf_builder.h"

TEST(Fixture, CrcMatchesTheStandardCheckValue) {
  const char* text = "123456789";
  EXPECT_EQ(fixture::crc32(reinterpret_cast<const uint8_t*>(text), std::strlen(text)), 0xCBF43926u);
  EXPECT_EQ(fixture::crc32(nullptr, 0), 0u);
}

TEST(Fixture, FileLayoutPutsSectionsAfterTheHeader) {
  fixture::rbf_file file;
  const fixture::bytes b = file.build();
  ASSERT_EQ(b.size(), 42u + 74u + 60u);
  EXPECT_EQ(std::memcmp(b.data(), ".rbf", 4), 0);
  EXPECT_EQ(b[22] | (b[23] << 8), 42);
  EXPECT_EQ(b[32] | (b[33] << 8), 42 + 74);
}

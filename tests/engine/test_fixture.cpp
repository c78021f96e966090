// The fixture builder must itself be right: its CRC and its layout are what
// every other test trusts.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "engine_runner.h"
#include "rbf_builder.h"

TEST(Fixture, CrcMatchesTheStandardCheckValue) {
  const char* text = "123456789";
  // 0xCBF43926 is the published CRC-32 check value for "123456789".
  EXPECT_EQ(fixture::crc32(reinterpret_cast<const uint8_t*>(text), std::strlen(text)), 0xCBF43926u);
  // Empty input gives 0, and a null pointer with length 0 is accepted.
  EXPECT_EQ(fixture::crc32(nullptr, 0), 0u);
}

TEST(Fixture, FileLayoutPutsSectionsAfterTheHeader) {
  fixture::rbf_file file;
  const fixture::bytes b = file.build();
  // The default file is a 42-byte header, a 74-byte meta section and a 60-byte report section.
  ASSERT_EQ(b.size(), 42u + 74u + 60u);
  EXPECT_EQ(std::memcmp(b.data(), ".rbf", 4), 0);
  // Little-endian 16-bit offsets: bytes 22 and 23 hold the meta offset 42, and bytes 32 and 33
  // hold the report offset 116, which is 42 + 74.
  EXPECT_EQ(b[22] | (b[23] << 8), 42);
  EXPECT_EQ(b[32] | (b[33] << 8), 42 + 74);
}

// A value that a setter refuses fails the test instead of running something else.
TEST(Fixture, RunnerThrowsWhenASetterRefuses) {
  fixture::temp_dir dir;
  const std::string source = fixture::valid_file(dir);
  // A 300-character file name puts the path past the 259-character limit the setters accept.
  const std::string too_long = dir.file(std::string(300, 'x'));
  struct refused_case {
    const char* what;
    void (*spoil)(fixture::conversion&, const std::string&);
  };
  // Each case spoils one field of an otherwise valid request; language 2 is one the setter
  // refuses.
  const refused_case cases[] = {
      {"source", [](fixture::conversion& r, const std::string& path) { r.source = path; }},
      {"pdf", [](fixture::conversion& r, const std::string& path) { r.pdf = path; }},
      {"txt", [](fixture::conversion& r, const std::string& path) { r.txt = path; }},
      {"language", [](fixture::conversion& r, const std::string&) { r.language = 2; }},
  };
  for (const refused_case& c : cases) {
    fixture::conversion request;
    request.source = source;
    request.txt = dir.file("report.txt");
    request.support_dir = dir.path();
    c.spoil(request, too_long);
    EXPECT_THROW(fixture::run_conversion(request), std::runtime_error) << c.what;
    // Only the source remains, so the throw came before the engine wrote a report or any support
    // file.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"valid.rbf"}) << c.what << ": nothing ran";
  }
  fixture::conversion request;
  request.source = source;
  request.support_dir = dir.path();
  // The same request without a spoiled field succeeds, so each throw above came from the refused
  // setter.
  EXPECT_EQ(fixture::run_conversion(request).status, 0);
}

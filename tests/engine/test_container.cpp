// Broken measurement files: every one must end in a failed run with the
// messages that name its fault, and no handler may see bytes past its section.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine_runner.h"
#include "rbf_builder.h"

namespace {

using fixture::bytes;
using fixture::rbf_file;

// Formats one number through snprintf into a 32-byte buffer; "%04X" pads to at least four
// upper-case hex digits, so 116 becomes "0074" while 0xFFFF stays "FFFF".
std::string hex(const char* format, unsigned value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The three TRACE lines of one section of the default file.
std::vector<std::string> section_trace(const char* name, unsigned offset, unsigned size, unsigned id, unsigned hash,
                                       unsigned computed) {
  // The first line holds the section's place in the header, the second its id and the hash stored
  // in the header, and the third the CRC the reader computed over the section's bytes.
  return {std::string("TRACE header_1.cpp: ") + name + hex(" off:0x%04X", offset) + hex(", sz:0x%04X", size),
          std::string("TRACE header_1.cpp: ") + name + hex(" id:0x%04X", id) + hex(", hash:0x%08X", hash),
          "TRACE header_1.cpp: " + hex("crc32:0x%08X", computed)};
}

// Takes the first list by value, so callers can pass temporaries and nest calls, as the wrong
// report hash case does to chain two sections and the final errors.
std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// One mutated file and what its run must log: change edits a default-built file before it is
// written, and absent texts are matched as substrings anywhere in the log.
struct broken_file {
  std::string name;
  std::function<void(rbf_file&)> change;
  std::vector<std::string> expected;  // in this order, not necessarily adjacent
  std::vector<std::string> absent;    // no log line contains these
};

// The unchanged file whose section CRCs the cases compare against; it is defined before the two
// CRCs below, and within one translation unit that order is the order of initialization.
const rbf_file defaults;
const unsigned meta_crc = fixture::crc32(defaults.meta);
const unsigned report_crc = fixture::crc32(defaults.report);

// Hand-written cases come first, then one generated case per truncation length. The traced default
// layout has meta at 42 with 74 bytes and the report at 116 with 60, so the file ends at 176: a
// meta section at 176 - 73 = 103 with 74 bytes ends at 177, one byte past it, and report offset
// 177 starts past the end even with size 0. XOR with 1 flips the lowest bit, so the wrong report
// hash always differs from the real CRC.
std::vector<broken_file> broken_files() {
  // The cases pin the order of checks: magic, then header format (format 2 never logs "meta off"),
  // then each section's size before its hash (no "crc32:" when meta lies past the end), then the
  // meta hash before anything of the report, then each format's version before its length (meta id
  // 3 with five bytes logs no "Invalid size"). An unsupported meta version ends without "Can't
  // parse file", and report id 0 logs the unsupported title as INFO while report id 1 with 3438
  // bytes does not.
  std::vector<broken_file> files = {
      {"bad magic", [](rbf_file& f) { f.magic = 0xDEADBEEF; },
       {"DEBUG rbf.cpp: 0xDEADBEEF", "ERROR rbf.cpp: Unsupported format DEADBEEF of file"},
       {"Found header format"}},
      {"magic of another format", [](rbf_file& f) { f.magic = 0x46464952; },  // "RIFF"
       {"ERROR rbf.cpp: Unsupported format 46464952 of file"}, {"Found header format"}},
      {"header format 0", [](rbf_file& f) { f.header_format = 0; },
       {"DEBUG rbf.cpp: 0x6662722E", "ERROR rbf.cpp: Unsupported file format version"}, {"Found header format"}},
      {"header format 2", [](rbf_file& f) { f.header_format = 2; },
       {"ERROR rbf.cpp: Unsupported file format version"}, {"Found header format", "meta off"}},
      {"header format 65535", [](rbf_file& f) { f.header_format = 0xFFFF; },
       {"ERROR rbf.cpp: Unsupported file format version"}, {"Found header format"}},
      {"wrong meta hash", [](rbf_file& f) { f.meta_hash = 0x12345678; },
       joined(section_trace("meta", 42, 74, 2, 0x12345678, meta_crc),
              {"ERROR header_1.cpp: Invalid hash of meta section", "ERROR rbf.cpp: Can't parse file"}),
       {"rep off", "rep id", "Found format", "Invalid report hash"}},
      {"wrong report hash", [](rbf_file& f) { f.report_hash = report_crc ^ 1u; },
       joined(joined(section_trace("meta", 42, 74, 2, meta_crc, meta_crc),
                     section_trace("rep", 116, 60, 0, report_crc ^ 1u, report_crc)),
              {"ERROR header_1.cpp: Invalid report hash", "ERROR rbf.cpp: Can't parse file"}),
       {"Found format", "ctx_meta"}},
      {"meta section beyond the file", [](rbf_file& f) { f.meta_offset = 0xFFF0; },
       {"TRACE header_1.cpp: meta off:0xFFF0, sz:0x004A", "ERROR header_1.cpp: Invalid size of meta section",
        "ERROR rbf.cpp: Can't parse file"},
       {"crc32:", "rep off", "Found format"}},
      {"meta section one byte too long", [](rbf_file& f) { f.meta_offset = 176 - 73; f.meta_size = 74; },
       {"ERROR header_1.cpp: Invalid size of meta section", "ERROR rbf.cpp: Can't parse file"}, {"crc32:"}},
      {"report section beyond the file", [](rbf_file& f) { f.report_size = 0xFFFF; },
       {"TRACE header_1.cpp: rep off:0x0074, sz:0xFFFF", "ERROR header_1.cpp: Invalid size of report section",
        "ERROR rbf.cpp: Can't parse file"},
       {"Invalid report hash", "Found format"}},
      {"report offset past the end", [](rbf_file& f) { f.report_offset = 177; f.report_size = 0; },
       {"ERROR header_1.cpp: Invalid size of report section"}, {"Found format"}},
      {"meta v2 one byte short", [](rbf_file& f) { f.meta.resize(73); },
       {"TRACE header_1.cpp: rep id:0x0000, " + hex("hash:0x%08X", report_crc),
        "ERROR rbf.cpp: Invalid size of meta section", "ERROR rbf.cpp: Can't parse file"},
       {"Found format"}},
      {"meta v1 one byte short", [](rbf_file& f) { f.meta_id = 1; f.meta = fixture::meta_v1(); f.meta.resize(71); },
       {"ERROR rbf.cpp: Invalid size of meta section", "ERROR rbf.cpp: Can't parse file"}, {"Found format"}},
      {"empty meta v1", [](rbf_file& f) { f.meta_id = 1; f.meta.clear(); },
       {"ERROR rbf.cpp: Invalid size of meta section"}, {"Found format"}},
      {"test report one byte short", [](rbf_file& f) { f.report.resize(59); },
       {"ERROR rbf.cpp: Invalid size of report section", "ERROR rbf.cpp: Can't parse file"}, {"Found format"}},
      {"order870 report one byte short", [](rbf_file& f) { f.report_id = 1; f.report = bytes(3437, 0); },
       {"ERROR rbf.cpp: Invalid size of report section", "ERROR rbf.cpp: Can't parse file"}, {"Found format"}},
      {"meta id 3", [](rbf_file& f) { f.meta_id = 3; },
       {"INFO rbf.cpp: Unsupported title of report", "ERROR rbf.cpp: Unsupported version 3 of meta section"},
       {"Found format", "Can't parse file"}},
      {"meta id 3 after a title page", [](rbf_file& f) { f.meta_id = 3; f.report_id = 1; f.report = bytes(3438, 0); },
       {"TRACE header_1.cpp: rep id:0x0001, " + hex("hash:0x%08X", fixture::crc32(bytes(3438, 0))),
        "ERROR rbf.cpp: Unsupported version 3 of meta section"},
       {"Unsupported title of report", "Found format"}},
      {"meta id 3 with a short section", [](rbf_file& f) { f.meta_id = 3; f.meta = bytes(5, 1); },
       {"ERROR rbf.cpp: Unsupported version 3 of meta section"}, {"Invalid size"}},
      {"report id 7", [](rbf_file& f) { f.report_id = 7; },
       {"INFO rbf.cpp: Unsupported title of report", "INFO rbf.cpp: Found format \"KVX v.2\" of meta section",
        "ERROR rbf.cpp: Unsupported version 7 of report section"},
       {"of section report"}},
      {"report id 65535", [](rbf_file& f) { f.report_id = 0xFFFF; f.report.clear(); },
       {"ERROR rbf.cpp: Unsupported version 65535 of report section"}, {"Invalid size"}},
  };

  // Every cut of the valid file fails in the first check that needs the missing bytes.
  const size_t whole = defaults.build().size();
  // Lengths run from 1 to one byte short of the whole file; an empty file is covered by the
  // short-file test, where it cannot be read at all.
  for (size_t length = 1; length < whole; ++length) {
    std::vector<std::string> expected;
    // Bounds follow the default layout: under 6 bytes the magic and header format cannot both be
    // read; from 6 to 41 the header format is found but header_1.cpp finds the file too short; 42
    // to 115 cut the meta section, so its size check fails; from 116 on the meta section is
    // complete and hashed, so its CRC is traced before the report's size check fails.
    if (length < 6) {
      expected = {"ERROR rbf.cpp: Invalid size of file"};
    } else if (length < 42) {
      expected = {"INFO rbf.cpp: Found header format \"Primary\"", "ERROR header_1.cpp: Invalid size of file"};
    } else if (length < 42 + 74) {
      expected = {"ERROR header_1.cpp: Invalid size of meta section"};
    } else {
      expected = {"TRACE header_1.cpp: " + hex("crc32:0x%08X", meta_crc),
                  "ERROR header_1.cpp: Invalid size of report section"};
    }
    // Every truncation ends with the same final parse error.
    expected.push_back("ERROR rbf.cpp: Can't parse file");
    // The lambda captures length by value because the loop variable is gone by the time the case
    // runs; no cut may get as far as announcing a format or rejecting a version.
    files.push_back({"cut to " + std::to_string(length), [length](rbf_file& f) { f.truncate_to = length; }, expected,
                     {"Found format", "Unsupported"}});
  }
  return files;
}

TEST(Container, BrokenFilesFailWithTheirMessages) {
  // One directory and one source path serve every case; each case overwrites broken.rbf before its
  // run.
  fixture::temp_dir dir;
  const std::string source = dir.file("broken.rbf");
  for (const broken_file& file : broken_files()) {
    SCOPED_TRACE(file.name);
    // A fresh default file per case, so one case's change never carries into the next.
    rbf_file content;
    file.change(content);
    fixture::write_file(source, content.build());
    fixture::conversion request;
    request.source = source;
    request.txt = dir.file("broken.txt");
    request.support_dir = dir.path();
    const fixture::conversion_result result = fixture::run_conversion(request);
    EXPECT_EQ(result.status, -1);
    // at is shared across the expected lines and never moves back, which is how their order is
    // enforced; it stays on a match, so the next search starts on that same line.
    size_t at = 0;
    for (const std::string& line : file.expected) {
      while (at < result.log.size() && result.log[at] != line) ++at;
      EXPECT_LT(at, result.log.size()) << "missing or out of order: " << line;
      // Stopping at the first missing line keeps the remaining ones from each reporting a failure
      // with the same cause.
      if (at == result.log.size()) break;
    }
    for (const std::string& text : file.absent) EXPECT_FALSE(fixture::log_contains(result, text)) << text;
    // Asserted before back(), which would be undefined on an empty log.
    ASSERT_FALSE(result.log.empty());
    // Even a failed run must end by logging the removal with st:0, and no handler's finish step
    // may have run.
    EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:0");
    EXPECT_EQ(result.finish_calls, 0);
  }
}

// The lines from the source's size to the first removal, for a source of these bytes.
std::vector<std::string> first_checks(const std::string& content) {
  fixture::temp_dir dir;
  // The bytes are copied from the string's characters, so the embedded zero bytes of the test
  // strings are written too.
  fixture::write_file(dir.file("in.rbf"), bytes(content.begin(), content.end()));
  fixture::conversion request;
  request.source = dir.file("in.rbf");
  request.support_dir = dir.path();
  const fixture::conversion_result result = fixture::run_conversion(request);
  EXPECT_EQ(result.status, -1);
  std::vector<std::string> lines;
  bool started = false;
  // Each line is copied by value so the directory path can be replaced in it.
  for (std::string line : result.log) {
    // rfind with position 0 tests for a prefix; started is set before the break check, so the
    // "File size" line itself is kept.
    if (line.rfind("TRACE rbf.cpp: File size", 0) == 0) started = true;
    // The removal line ends collection and is not itself kept.
    if (line.rfind("DEBUG rbf.cpp: removed", 0) == 0) break;
    if (!started) continue;
    const size_t at = line.find(dir.path());
    // Only the first occurrence of the temporary path per line becomes "<dir>", which keeps the
    // expectations independent of where the directory was created.
    if (at != std::string::npos) line.replace(at, dir.path().size(), "<dir>");
    lines.push_back(line);
  }
  return lines;
}

// Each check first makes sure its own bytes are in the file, so a short file
// fails in the first check that needs bytes it does not hold.
TEST(Container, ShortFilesFailInTheFirstCheckThatNeedsMissingBytes) {
  const std::string cut = "ERROR rbf.cpp: Invalid size of file";
  const std::string unparsed = "ERROR rbf.cpp: Can't parse file";
  const std::string magic = "DEBUG rbf.cpp: 0x6662722E";
  // The cases show the check order: a wrong magic fails at 4 bytes already, a right magic still
  // fails as a cut file at 4 or 5 bytes, and 6 bytes are enough to reject format 2 or to find
  // format 1 and fail in header_1.cpp. An empty file cannot be read and gets no "Can't parse
  // file".
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {"TRACE rbf.cpp: File size 0", "ERROR rbf.cpp: Can't read file <dir>/in.rbf"}},
      {"ABC", {"TRACE rbf.cpp: File size 3", cut, unparsed}},
      {"ABCD",
       {"TRACE rbf.cpp: File size 4", "DEBUG rbf.cpp: 0x44434241", "ERROR rbf.cpp: Unsupported format 44434241 of file"}},
      {"ABCDE",
       {"TRACE rbf.cpp: File size 5", "DEBUG rbf.cpp: 0x44434241", "ERROR rbf.cpp: Unsupported format 44434241 of file"}},
      {".rbf", {"TRACE rbf.cpp: File size 4", magic, cut, unparsed}},
      {std::string(".rbf\x01", 5), {"TRACE rbf.cpp: File size 5", magic, cut, unparsed}},
      {std::string(".rbf\x02\x00", 6),
       {"TRACE rbf.cpp: File size 6", magic, "ERROR rbf.cpp: Unsupported file format version"}},
      {std::string(".rbf\x01\x00", 6),
       {"TRACE rbf.cpp: File size 6", magic, "INFO rbf.cpp: Found header format \"Primary\"",
        "ERROR header_1.cpp: Invalid size of file", unparsed}},
  };
  for (const auto& [content, expected] : cases) {
    SCOPED_TRACE("content of " + std::to_string(content.size()) + " bytes: " + content);
    EXPECT_EQ(first_checks(content), expected);
  }
}

TEST(Container, SectionsMayOverlapEachOtherAndTheHeader) {
  fixture::temp_dir dir;
  rbf_file file;
  bytes built = file.build();
  // The meta section starts at the ids of the header and runs into the report
  // section; it leaves out its own hash field, which must stay fixed.
  const uint16_t offset = 30, size = 100;
  // The header keeps the meta offset at 22, its size at 24 and its hash at 26 to 29.
  fixture::put_u16(built, 22, offset);
  fixture::put_u16(built, 24, size);
  // The CRC is taken after offset and size are written; bytes 30 to 129 reach 14 bytes into the
  // report section that begins at 116.
  fixture::put_u32(built, 26, fixture::crc32(built.data() + offset, size));
  const std::string source = dir.file("overlap.rbf");
  fixture::write_file(source, built);
  fixture::conversion request;
  request.source = source;
  request.support_dir = dir.path();
  const fixture::conversion_result result = fixture::run_conversion(request);
  // Status 0 means overlapping sections are accepted and the report handler still runs.
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(fixture::log_contains(result, "INFO rbf.cpp: Found format \"test\" of section report"));
}

TEST(Container, EmptySectionCarriesHashZero) {
  fixture::temp_dir dir;
  rbf_file file;
  file.meta_id = 9;
  file.meta.clear();
  const bytes built = file.build();
  // The builder stores zero as the hash of an empty section, the same value the CRC of zero bytes
  // gives.
  EXPECT_EQ(built[26] | built[27] | built[28] | built[29], 0);
  const std::string source = dir.file("empty-meta.rbf");
  fixture::write_file(source, built);
  fixture::conversion request;
  request.source = source;
  request.support_dir = dir.path();
  const fixture::conversion_result result = fixture::run_conversion(request);
  EXPECT_EQ(result.status, -1);
  // The empty section is hashed before its unknown version 9 is rejected.
  EXPECT_TRUE(fixture::log_contains(result, "TRACE header_1.cpp: crc32:0x00000000"));
  EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Unsupported version 9 of meta section"));
}

}  // namespace

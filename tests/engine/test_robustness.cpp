// A measurement file cut short anywhere or with any header byte changed still
// gives a clean run: success, or a failure that says why in the log, and no
// support file left behind either way.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine_runner.h"
#include "header_1.h"
#include "order870_builder.h"

namespace {

using fixture::bytes;
using fixture::conversion;
using fixture::conversion_result;
using fixture::temp_dir;

// A service test run of three services, two of them VLAN tagged.
bytes service_file() {
  fixture::order870_section s;
  s.service_count = 3;
  s.settings[1].vlan_count = 2;
  s.settings[1].vlan_tags[0] = {100, 3};
  s.settings[1].vlan_tags[1] = {200, 5};
  s.settings[2].vlan_count = 8;
  s.results[2].rx = 900;
  return fixture::order870_file(s).build();
}

bool has_error_line(const conversion_result& result) {
  for (const std::string& line : result.log)
    if (line.rfind("ERROR ", 0) == 0) return true;
  return false;
}

// Converts `file` with the given outputs and checks that the run ended
// cleanly; `what` names the case in a failure. Returns the run's status.
int expect_clean_run(const bytes& file, bool with_pdf, const std::string& what) {
  temp_dir files, support;
  const std::string source = files.file("input.rbf");
  fixture::write_file(source, file);
  conversion request;
  request.source = source;
  request.txt = files.file("report.txt");
  if (with_pdf) request.pdf = files.file("report.pdf");
  request.support_dir = support.path();
  const conversion_result result = fixture::run_conversion(request);
  EXPECT_TRUE(result.status == 0 || result.status == -1) << what << ": status " << result.status;
  if (result.status == -1) {
    EXPECT_TRUE(has_error_line(result)) << what << ": failed without an ERROR line";
  }
  EXPECT_TRUE(support.entries().empty()) << what << ": support files left behind";
  return result.status;
}

// The lines the container's checks log for `file`, and whether it passed them.
std::vector<std::string> container_walk(const bytes& file, bool* passed) {
  fixture::log_capture capture;
  section_refs sections{};
  *passed = header_1_parse(byte_view{file.data(), file.size()}, &sections) == 0;
  return capture.lines;
}

// Every prefix of the file, from nothing to all of it. The container's checks
// are the only step whose reads follow the length, so every prefix goes
// through them, each in a buffer of its own length; a whole run, TXT only,
// converts the first bytes one length at a time and, beyond them, the first
// and last length of each stretch that the checks end in the same way.
TEST(Robustness, EveryPrefixOfAServiceFileEndsCleanly) {
  const bytes whole = service_file();
  std::set<size_t> lengths;  // converted whole
  std::vector<std::string> previous;
  for (size_t length = 0; length <= whole.size(); ++length) {
    const bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    bool passed = false;
    const std::vector<std::string> lines = container_walk(prefix, &passed);
    EXPECT_EQ(passed, length == whole.size()) << "prefix of " << length << " bytes";
    if (length <= fixture::header_size + 1 || lines != previous) {
      if (length > 0) lengths.insert(length - 1);
      lengths.insert(length);
    }
    previous = lines;
  }

  int succeeded = 0;
  for (const size_t length : lengths) {
    const bytes prefix(whole.begin(), whole.begin() + std::ptrdiff_t(length));
    if (expect_clean_run(prefix, false, "prefix of " + std::to_string(length) + " bytes") == 0) ++succeeded;
    if (::testing::Test::HasFailure()) break;  // one broken length says enough
  }
  // Only the whole file holds both sections.
  EXPECT_EQ(succeeded, 1);
}

// Each header byte set to 0x00, 0xFF and its value plus one, with both outputs.
TEST(Robustness, EverySingleHeaderByteChangeEndsCleanly) {
  const bytes original = service_file();
  for (size_t at = 0; at < fixture::header_size; ++at) {
    const uint8_t values[] = {0x00, 0xFF, uint8_t(original[at] + 1)};
    for (const uint8_t value : values) {
      if (value == original[at]) continue;
      bytes changed = original;
      changed[at] = value;
      expect_clean_run(changed, true, "header byte " + std::to_string(at) + " set to " + std::to_string(value));
    }
    if (::testing::Test::HasFailure()) break;
  }
}

// The file as built converts, so the walks above start from a good file.
TEST(Robustness, TheUnchangedFileConverts) { EXPECT_EQ(expect_clean_run(service_file(), true, "unchanged file"), 0); }

}  // namespace

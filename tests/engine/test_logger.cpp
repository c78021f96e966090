// The log line as the standard error stream and the stream sink show it, the
// level and quiet filters, the sink slots, the one time of a message and the
// place in the source that each line names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "engine_runner.h"
#include "examples.h"
#include "logger.h"
#include "stderr_capture.h"

namespace {

using fixture::stderr_capture;

std::string stream_text(FILE* stream) {
  std::fflush(stream);
  std::rewind(stream);
  std::string content;
  for (int c; (c = std::fgetc(stream)) != EOF;) content += char(c);
  return content;
}

// The logger keeps its sinks for the whole process, so the tests share one
// stream sink at TRACE and read only what their own messages add.
FILE* shared_stream() {
  static FILE* stream = [] {
    FILE* file = std::tmpfile();
    EXPECT_EQ(log_add_stream_sink(file, LOG_LEVEL_TRACE), 0);
    return file;
  }();
  return stream;
}

std::string stream_tail(FILE* stream, size_t from) { return stream_text(stream).substr(from); }

// Every digit of `text` as '9', so times of any value compare equal to a pattern.
std::string digits_masked(std::string text) {
  for (char& c : text)
    if (c >= '0' && c <= '9') c = '9';
  return text;
}

TEST(Logger, LinePrefixPadsTheLevelToFiveColumns) {
  log_set_silent(false);
  log_set_min_level(LOG_LEVEL_TRACE);
  stderr_capture capture;
  log_message(LOG_LEVEL_INFO, "rbf.cpp", 12, "Found header format \"%s\"", "Primary");
  log_message(LOG_LEVEL_ERROR, "header_1.cpp", 345, "Invalid %s of meta section", "hash");
  log_message(LOG_LEVEL_TRACE, "meta_1.cpp", 7, "rate %u%%", 50u);
  log_message(LOG_LEVEL_WARN, "x.cpp", 1, "%s", "100% kept");
  const std::string text = capture.text();
  EXPECT_EQ(digits_masked(text),
            "99:99:99 INFO  rbf.cpp:99: Found header format \"Primary\"\n"
            "99:99:99 ERROR header_9.cpp:999: Invalid hash of meta section\n"
            "99:99:99 TRACE meta_9.cpp:9: rate 99%\n"
            "99:99:99 WARN  x.cpp:9: 999% kept\n");
  EXPECT_NE(text.find(" rbf.cpp:12: "), std::string::npos);
  EXPECT_NE(text.find(" rate 50%\n"), std::string::npos);
}

TEST(Logger, LevelNames) {
  const char* names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};
  for (int level = 0; level < 6; ++level) EXPECT_STREQ(log_level_name(level), names[level]);
}

TEST(Logger, MinimumLevelAndQuietFlagSilenceOnlyTheStandardErrorStream) {
  FILE* stream = shared_stream();
  const size_t before = stream_text(stream).size();
  struct filter_case {
    int min_level;
    bool quiet;
    bool trace_printed;
    bool error_printed;
  };
  const filter_case cases[] = {
      {6, false, false, false},
      {LOG_LEVEL_ERROR, false, false, true},
      {LOG_LEVEL_TRACE, false, true, true},
      {LOG_LEVEL_TRACE, true, false, false},
  };
  for (const filter_case& c : cases) {
    log_set_min_level(c.min_level);
    log_set_silent(c.quiet);
    stderr_capture capture;
    log_message(LOG_LEVEL_TRACE, "a.cpp", 1, "trace %d", c.min_level);
    log_message(LOG_LEVEL_ERROR, "a.cpp", 2, "error %d", c.min_level);
    const std::string text = capture.text();
    EXPECT_EQ(text.find("trace") != std::string::npos, c.trace_printed) << c.min_level << " " << c.quiet;
    EXPECT_EQ(text.find("error") != std::string::npos, c.error_printed) << c.min_level << " " << c.quiet;
  }
  log_set_silent(false);
  log_set_min_level(6);
  // The sink at TRACE saw all eight messages, whatever the filters.
  const std::string seen = stream_tail(stream, before);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), 8) << seen;
  const std::string first_line = seen.substr(0, seen.find('\n') + 1);
  EXPECT_EQ(digits_masked(first_line), "9999-99-99 99:99:99 TRACE a.cpp:9: trace 9\n") << seen;
}

int slow_sink_calls = 0;
void slow_sink(log_event* event) {
  ++slow_sink_calls;
  EXPECT_NE(event->time, nullptr);
  // Long enough for a second clock reading to land in the next second.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

TEST(Logger, AllOutputsOfOneMessageShowOneTime) {
  FILE* stream = shared_stream();  // first slot
  ASSERT_EQ(log_add_sink(slow_sink, nullptr, LOG_LEVEL_FATAL), 0);
  FILE* late_stream = std::tmpfile();
  ASSERT_EQ(log_add_stream_sink(late_stream, LOG_LEVEL_FATAL), 0);
  const size_t before = stream_text(stream).size();
  log_set_min_level(LOG_LEVEL_TRACE);
  stderr_capture capture;
  log_message(LOG_LEVEL_FATAL, "t.cpp", 3, "one time");
  const std::string printed = capture.text();
  log_set_min_level(6);
  EXPECT_EQ(slow_sink_calls, 1);
  const std::string early = stream_tail(stream, before);
  const std::string late = stream_text(late_stream);
  ASSERT_GE(printed.size(), 8u);
  ASSERT_GE(early.size(), 19u);
  EXPECT_EQ(early.substr(0, 19), late.substr(0, 19));
  EXPECT_EQ(early.substr(11, 8), printed.substr(0, 8));
  EXPECT_EQ(late.substr(19), " FATAL t.cpp:3: one time\n");
}

constexpr int sink_slots = 32;
int counting_calls[sink_slots + 1];
template <int n>
void counting_sink(log_event*) {
  ++counting_calls[n];
}

template <int... n>
std::vector<log_sink> counting_sinks(std::integer_sequence<int, n...>) {
  return {counting_sink<n>...};
}

// Fills every slot of a fresh process; the number of faults found.
int fill_every_slot() {
  const std::vector<log_sink> sinks = counting_sinks(std::make_integer_sequence<int, sink_slots + 1>{});
  int faults = 0;
  auto check = [&](bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fault: %s\n", what);
    ++faults;
  };
  for (int i = 0; i < sink_slots; ++i) check(log_add_sink(sinks[i], nullptr, LOG_LEVEL_TRACE) == 0, "a free slot refused");
  check(log_add_sink(sinks[sink_slots], nullptr, LOG_LEVEL_TRACE) == -1, "thirty-third sink taken");
  check(log_add_stream_sink(stderr, LOG_LEVEL_TRACE) == -1, "stream sink taken beyond the slots");
  log_message(LOG_LEVEL_DEBUG, "s.cpp", 1, "to every sink");
  for (int i = 0; i < sink_slots; ++i) check(counting_calls[i] == 1, "a sink missed the message");
  check(counting_calls[sink_slots] == 0, "the refused sink got the message");
  return faults;
}

// Sinks stay for the life of the process, so the slots are filled in a
// process of its own: it starts with all of them free, and the other tests
// keep theirs whatever order they run in.
TEST(Logger, ThirtyThirdSinkIsRefusedAndTheOthersKeepWorking) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(_exit(fill_every_slot()), ::testing::ExitedWithCode(0), "");
}

int lock_calls[2];
std::vector<int> lock_order;
void lock_hook(int lock, void* user_data) {
  ++lock_calls[lock];
  lock_order.push_back(lock);
  EXPECT_EQ(user_data, &lock_calls);
}

TEST(Logger, LockHookWrapsEveryMessage) {
  log_set_lock_hook(lock_hook, &lock_calls);
  log_message(LOG_LEVEL_INFO, "l.cpp", 1, "locked");
  log_set_lock_hook(nullptr, nullptr);
  log_message(LOG_LEVEL_INFO, "l.cpp", 2, "unlocked");
  EXPECT_EQ(lock_order, (std::vector<int>{1, 0}));
}

std::set<std::pair<std::string, int>> call_sites;

void site_sink(log_event* event) { call_sites.emplace(event->file, event->line); }

// Every line's file and line number name a logging call in that file, for
// both device-information formats and every module a full run passes.
TEST(Logger, EveryLogLineNamesTheCallThatWroteIt) {
  static const bool installed = log_add_sink(site_sink, nullptr, LOG_LEVEL_TRACE) == 0;
  ASSERT_TRUE(installed);
  const std::string source_dir = fixture::source_dir();
  fixture::temp_dir dir;
  for (const fixture::example_file& example : fixture::example_files()) {
    for (const uint16_t meta_id : {1, 2}) {
      // The example's report with device information of the wanted format.
      const fixture::bytes& content = example.content;
      const size_t report_offset = content[32] | (content[33] << 8), report_size = content[34] | (content[35] << 8);
      fixture::rbf_file rebuilt;
      rebuilt.meta_id = meta_id;
      rebuilt.meta = meta_id == 1 ? fixture::meta_v1() : fixture::meta_v2();
      rebuilt.report_id = uint16_t(content[40] | (content[41] << 8));
      rebuilt.report.assign(content.begin() + long(report_offset), content.begin() + long(report_offset + report_size));
      fixture::write_file(dir.file("in.rbf"), rebuilt.build());
      fixture::conversion request;
      request.source = dir.file("in.rbf");
      request.pdf = dir.file("out.pdf");
      request.txt = dir.file("out.txt");
      request.support_dir = dir.path();
      ASSERT_EQ(fixture::run_conversion(request).status, 0) << example.name;
    }
  }
  std::set<std::string> files;
  for (const auto& [file, line] : call_sites) {
    files.insert(file);
    std::ifstream source(source_dir + "/engine/" + file);
    ASSERT_TRUE(source.good()) << file;
    std::string text;
    for (int i = 0; i < line && std::getline(source, text);) ++i;
    const bool is_call = text.find("LOG_") != std::string::npos || text.find("log_message(") != std::string::npos ||
                         text.find("meta_log_common(") != std::string::npos;
    EXPECT_TRUE(is_call) << file << ":" << line << " is no logging call: " << text;
  }
  for (const char* module : {"rbf.cpp", "header_1.cpp", "meta_1.cpp", "meta_2.cpp", "report_0.cpp", "report_1.cpp"})
    EXPECT_EQ(files.count(module), 1u) << module;
}

}  // namespace

// A conversion's road through its states: support files written and removed
// only in the support directory, the source read, paths and settings refused
// where they cannot hold, and the current directory left where the run put it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine.h"
#include "engine_runner.h"
#include "logger.h"
#include "rbf.h"
#include "support_files.h"

namespace {

using fixture::conversion;
using fixture::conversion_result;
using fixture::directory_keeper;
using fixture::log_capture;
using fixture::run_conversion;
using fixture::temp_dir;
using fixture::valid_file;

const std::vector<std::string> support_names = {"cmap0_default.pal", "cmap1_default.pal", "plxtnd5.fnt",
                                                "terminess_bold.ttf", "terminess_normal.ttf"};

size_t index_of(const std::vector<std::string>& log, const std::string& line) {
  return size_t(std::find(log.begin(), log.end(), line) - log.begin());
}

// Fault bits of a run on `source` that must fail: 1 it did not, 2 a line of
// `required` is missing, 4 a text of `absent` is there, 8 "clear" did not end
// the log with `clear_status`. For runs in a child process.
int failed_run_faults(const std::string& source, const std::string& support_dir,
                      const std::vector<std::string>& required, const std::vector<std::string>& absent,
                      int clear_status) {
  conversion request;
  request.source = source;
  request.support_dir = support_dir;
  const conversion_result result = run_conversion(request);
  int bits = result.status == -1 ? 0 : 1;
  for (const std::string& line : required)
    if (!fixture::log_contains(result, line)) bits |= 2;
  for (const std::string& text : absent)
    if (fixture::log_contains(result, text)) bits |= 4;
  if (result.log.empty() || result.log.back() != "DEBUG rbf.cpp: removed st:" + std::to_string(clear_status)) bits |= 8;
  return bits;
}

TEST(States, ValidFileRunsThroughEveryStateAndLeavesNoSupportFile) {
  temp_dir dir;
  conversion request;
  request.source = valid_file(dir);
  request.support_dir = dir.path();
  const conversion_result result = run_conversion(request);
  EXPECT_EQ(result.status, 0);
  const std::vector<std::string> expected = {
      "DEBUG rbf.cpp: create pal0: " + dir.file("cmap0_default.pal"),
      "DEBUG rbf.cpp: create norm font: " + dir.file("terminess_normal.ttf"),
      "TRACE rbf.cpp: File size 176",
      "DEBUG rbf.cpp: 0x6662722E",
      "INFO rbf.cpp: Found header format \"Primary\"",
      "INFO rbf.cpp: Unsupported title of report",
      "INFO rbf.cpp: Found format \"KVX v.2\" of meta section",
      "INFO rbf.cpp: Found format \"test\" of section report",
      "DEBUG rbf.cpp: removed pal0: cmap0_default.pal",
      "DEBUG rbf.cpp: removed pal1: cmap1_default.pal",
      "DEBUG rbf.cpp: removed plx: plxtnd5.fnt",
      "DEBUG rbf.cpp: removed bold font: terminess_bold.ttf",
      "DEBUG rbf.cpp: removed norm font: terminess_normal.ttf",
      "DEBUG rbf.cpp: removed st:0",
  };
  size_t previous = 0;
  for (const std::string& line : expected) {
    const size_t at = index_of(result.log, line);
    ASSERT_LT(at, result.log.size()) << line;
    EXPECT_GE(at, previous) << line;
    previous = at;
  }
  EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:0");
  // Neither output selected: nothing but the source is left.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"valid.rbf"});
}

TEST(States, SupportFilesAreWrittenWholeBeforeTheSourceIsOpened) {
  temp_dir dir;
  directory_keeper keeper;
  log_capture capture;
  // Look at the support directory at the moment "init" reports the missing source.
  std::vector<fixture::bytes> seen;
  capture.on_line = [&](const std::string& line) {
    if (line.find("Can't open file") == std::string::npos) return;
    for (const support_file& file : support_files) seen.push_back(fixture::read_file(dir.file(file.name)));
  };
  rbf_context* context = engine_create(dir.path().c_str());
  ASSERT_NE(context, nullptr);
  ASSERT_EQ(engine_set_source(context, "absent.rbf"), 0);
  EXPECT_EQ(engine_run(context), -1);
  engine_destroy(context);
  ASSERT_EQ(seen.size(), size_t(support_file_count));
  for (int i = 0; i < support_file_count; ++i) {
    const support_file& file = support_files[i];
    EXPECT_EQ(seen[i], fixture::bytes(file.bytes, file.bytes + file.size)) << file.name;
  }
  EXPECT_EQ(seen[0].size(), 130u);
  EXPECT_EQ(seen[1].size(), 79u);
  EXPECT_TRUE(dir.entries().empty());
}

TEST(States, MissingSourceFailsInInitAfterTheSupportFiles) {
  temp_dir dir;
  conversion request;
  request.source = dir.file("absent.rbf");
  request.support_dir = dir.path();
  const conversion_result result = run_conversion(request);
  EXPECT_EQ(result.status, -1);
  const size_t failure = index_of(result.log, "ERROR rbf.cpp: Can't open file " + request.source);
  ASSERT_LT(failure, result.log.size());
  EXPECT_LT(index_of(result.log, "DEBUG rbf.cpp: create norm font: " + dir.file("terminess_normal.ttf")), failure);
  EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:0");
  EXPECT_TRUE(dir.entries().empty());
}

TEST(States, UnreadableSourcesFailInInit) {
  temp_dir dir;
  const std::string empty = dir.file("empty.rbf");
  fixture::write_file(empty, {});
  const std::string directory = dir.file("folder.rbf");
  std::filesystem::create_directory(directory);
  for (const std::string& source : {empty, directory}) {
    conversion request;
    request.source = source;
    request.support_dir = dir.path();
    const conversion_result result = run_conversion(request);
    EXPECT_EQ(result.status, -1) << source;
    EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Can't read file " + source)) << source;
    EXPECT_FALSE(fixture::log_contains(result, "Found header format")) << source;
  }
}

// Sources that are not regular files are refused at once, without a read; a
// FIFO must not block the run (the child is killed if it hangs), so a run on
// the same support directory right after it converts.
TEST(States, SourcesThatAreNotRegularFilesFailInInitWithoutBlocking) {
  temp_dir dir;
  const std::string fifo = dir.file("fifo.rbf");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string socket_path = dir.file("socket.rbf");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // What opens but is no regular file cannot be read; a socket cannot be opened at all.
  struct source_case {
    std::string path;
    std::string error;
    std::string not_logged;
  };
  const source_case cases[] = {
      {fifo, "Can't read file ", "Can't open file"},
      {socket_path, "Can't open file ", "Can't read file"},
      {"/dev/null", "Can't read file ", "Can't open file"},
  };
  for (const source_case& c : cases) {
    SCOPED_TRACE(c.path);
    const int faults = fixture::run_in_child(
        [&] {
          return failed_run_faults(c.path, dir.path(), {"ERROR rbf.cpp: " + c.error + c.path},
                                   {"File size", c.not_logged}, 0);
        },
        20);
    EXPECT_EQ(faults, 0) << "fault bits; -1: the run hung";
  }
  close(listener);
  conversion request;
  request.source = valid_file(dir);
  request.support_dir = dir.path();
  EXPECT_EQ(run_conversion(request).status, 0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo.rbf", "socket.rbf", "valid.rbf"}));
}

TEST(States, NoSourceNameFailsInInit) {
  temp_dir dir;
  conversion request;
  request.support_dir = dir.path();
  const conversion_result result = run_conversion(request);
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Unknown source file name"));
}

TEST(States, UnwritableSupportDirectoryTouchesNothingElsewhere) {
  temp_dir dir;
  temp_dir decoy;
  directory_keeper keeper;
  // Files of the support names in the current directory must survive the run.
  for (const std::string& name : support_names) fixture::write_file(decoy.file(name), {'k', 'e', 'e', 'p'});
  std::filesystem::current_path(decoy.path());
  const std::string missing = dir.file("missing");
  conversion request;
  request.source = "valid.rbf";
  request.support_dir = missing;
  const conversion_result result = run_conversion(request);
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Could not create " + missing + "/cmap0_default.pal"));
  EXPECT_FALSE(fixture::log_contains(result, "create pal1"));
  for (const std::string& name : support_names)
    EXPECT_LT(index_of(result.log, "DEBUG rbf.cpp: " + missing + "/" + name + " not pressent"), result.log.size())
        << name;
  EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:-1");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(decoy.path()));
  EXPECT_EQ(decoy.entries().size(), support_names.size());
  for (const std::string& name : support_names) EXPECT_EQ(fixture::read_text(decoy.file(name)), "keep") << name;
}

// 250 bytes fit as a directory, not with "/cmap0_default.pal" behind them;
// longer ones are named whole in the error, never cut to another directory.
TEST(States, SupportPathThatDoesNotFitFailsPreinit) {
  temp_dir dir;
  const std::string source = valid_file(dir);
  for (const size_t length : {size_t(250), size_t(260), size_t(300)}) {
    SCOPED_TRACE(length);
    const std::string long_dir = dir.path() + "/" + std::string(length - 1 - dir.path().size(), 'd');
    ASSERT_EQ(long_dir.size(), length);
    conversion request;
    request.source = source;
    request.support_dir = long_dir;
    const conversion_result result = run_conversion(request);
    ASSERT_TRUE(result.created);
    EXPECT_EQ(result.status, -1);
    EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Could not create " + long_dir + "/cmap0_default.pal"));
    EXPECT_FALSE(fixture::log_contains(result, "File size"));
    EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:-1");
  }
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"valid.rbf"});
}

TEST(States, CurrentDirectoryIsTheSupportDirectoryAfterAnyRun) {
  directory_keeper keeper;
  for (bool with_source : {false, true}) {
    temp_dir dir;
    rbf_context* context = engine_create(dir.path().c_str());
    ASSERT_NE(context, nullptr);
    if (with_source) {
      ASSERT_EQ(engine_set_source(context, valid_file(dir).c_str()), 0);
    }
    EXPECT_EQ(engine_run(context), with_source ? 0 : -1);
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(dir.path()));
    engine_destroy(context);
    std::filesystem::current_path("/");
  }
}

TEST(States, RelativeSourceResolvesInTheSupportDirectory) {
  temp_dir dir;
  valid_file(dir, "relative.rbf");
  conversion request;
  request.source = "relative.rbf";
  request.support_dir = dir.path();
  EXPECT_EQ(run_conversion(request).status, 0);
}

TEST(States, SecondRunDoesNothing) {
  temp_dir dir;
  directory_keeper keeper;
  log_capture capture;
  rbf_context* context = engine_create(dir.path().c_str());
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(engine_run(context), -1);
  EXPECT_FALSE(capture.lines.empty());
  capture.lines.clear();
  EXPECT_EQ(engine_run(context), 0);
  EXPECT_TRUE(capture.lines.empty());
  EXPECT_TRUE(dir.entries().empty());
  engine_destroy(context);
}

TEST(States, FailedSaveFailsTheRunWithoutTheFinishCallback) {
  temp_dir dir;
  conversion request;
  request.source = valid_file(dir);
  request.pdf = dir.file("missing/report.pdf");
  request.txt = dir.file("report.txt");
  const conversion_result result = run_conversion(request);
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Can't save report"));
  EXPECT_EQ(result.finish_calls, 0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"report.txt", "valid.rbf"}));
}

// A TXT whose close fails (as on NFS, where a lost write may show only then)
// fails the run as a failed PDF save does. After the last item the stream is
// flushed and its descriptor closed behind it, so that only the close fails.
TEST(States, FailedTxtCloseFailsTheRunWithoutTheFinishCallback) {
  temp_dir dir;
  conversion request;
  request.source = valid_file(dir);
  request.txt = dir.file("report.txt");
  const int items = run_conversion(request).progress_calls;
  ASSERT_GT(items, 0);
  request.on_progress = [&](rbf_context* context, int call) {
    if (call != items) return;
    std::fflush(context->output.txt);
    close(fileno(context->output.txt));
  };
  const conversion_result result = run_conversion(request);
  EXPECT_EQ(result.status, -1);
  EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Can't save report"));
  EXPECT_EQ(result.finish_calls, 0);
  EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:0");
}

// A support file that cannot be written whole fails "preinit" like one that
// cannot be opened. The child process runs under a file size limit, so the
// first font's write stops short as it would on a full disk.
TEST(States, ShortSupportFileWriteFailsPreinit) {
  temp_dir dir;
  const std::string source = valid_file(dir);
  const int faults = fixture::run_in_child([&] {
    fixture::limit_file_size(100000);
    return failed_run_faults(source, dir.path(),
                             {"ERROR rbf.cpp: Could not create " + dir.file("terminess_bold.ttf"),
                              "DEBUG rbf.cpp: removed bold font: " + dir.file("terminess_bold.ttf")},
                             {"create norm font", "File size"}, -1);
  });
  EXPECT_EQ(faults, 0) << "fault bits";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"valid.rbf"});
}

}  // namespace

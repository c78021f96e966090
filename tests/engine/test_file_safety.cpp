// What a conversion may touch besides its report: never the source or a
// support file through an output, never a file behind a planted link, never
// a directory; runs of several processes on one support directory take turns;
// a huge source costs no more than the part a header can address.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine_runner.h"
#include "examples.h"
#include "logger.h"
#include "rbf_builder.h"
#include "support_files.h"

namespace {

using fixture::bytes;
using fixture::conversion;
using fixture::conversion_result;
using fixture::run_conversion;
using fixture::temp_dir;
using fixture::valid_file;

// Uses lstat, so a symbolic link is reported as a link rather than as the file it points to. A
// missing path gives false.
bool is_link(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// ---- Outputs ----

TEST(FileSafety, OutputThatIsTheSourceOrASupportFileIsRefused) {
  // Pairs a label for the failure trace with the path handed to the engine as the output.
  struct named_output {
    std::string name;
    std::string path;  // relative paths resolve in the support directory
  };
  // Each run below is refused, so the directory must still hold exactly the three planted names
  // afterwards.
  temp_dir dir;
  const std::string source = valid_file(dir, "in.rbf");
  const bytes original = fixture::read_file(source);
  // A hard link gives the source a second name with the same inode, so the output differs from the
  // source only by name.
  ASSERT_EQ(link(source.c_str(), dir.file("hard.rbf").c_str()), 0);
  // The link target "in.rbf" is relative and resolves against the link's own directory, so it
  // reaches the source.
  ASSERT_EQ(symlink("in.rbf", dir.file("soft.txt").c_str()), 0);
  std::vector<named_output> outputs = {
      {"the source", source},
      {"the source, relative", "in.rbf"},
      {"the source, another spelling", dir.path() + "/./in.rbf"},
      {"a hard link to the source", "hard.rbf"},
      {"a symbolic link to the source", dir.file("soft.txt")},
  };
  // Every support file name is also tried as a relative output, which resolves inside the support
  // directory.
  for (const support_file& support : support_files) outputs.push_back({support.name, support.name});
  // Sorted, as dir.entries() is compared against it after every refused run.
  const std::vector<std::string> planted = {"hard.rbf", "in.rbf", "soft.txt"};

  for (const named_output& output : outputs) {
    // Each output is tried as the PDF target and then as the TXT target, because both setters lead
    // to the same refusal.
    for (const bool pdf : {false, true}) {
      SCOPED_TRACE(output.name + (pdf ? " as PDF" : " as TXT"));
      conversion request;
      request.source = source;
      (pdf ? request.pdf : request.txt) = output.path;
      request.support_dir = dir.path();
      const conversion_result result = run_conversion(request);
      EXPECT_EQ(result.status, -1);
      // The refusal line is located first so that the next check can search only the lines logged
      // before it.
      const auto refused = std::find(result.log.begin(), result.log.end(), "ERROR rbf.cpp: Can't create report");
      ASSERT_NE(refused, result.log.end());
      // A ctx_report line must come before the refusal. This shows that the output is checked only
      // after the header has been read, not at the start of the run.
      EXPECT_NE(std::find_if(result.log.begin(), refused,
                             [](const std::string& line) { return line.rfind("DEBUG header_1.cpp: ctx_report:", 0) == 0; }),
                refused)
          << "refused after both hashes passed";
      // No "Found format" line may appear, so the run stopped before format detection.
      EXPECT_FALSE(fixture::log_contains(result, "Found format"));
      // The last line reports cleanup status 0: the support files written for this run were
      // removed even though the run failed.
      EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:0");
      EXPECT_EQ(fixture::read_file(source), original);
      EXPECT_EQ(dir.entries(), planted) << "no support file is left and none was written as a report";
    }
  }

  // An existing file that is neither is still overwritten.
  fixture::write_file(dir.file("old.txt"), {'o', 'l', 'd'});
  // Contrasts with the loop: a pre-existing ordinary file is a valid output.
  conversion request;
  request.source = source;
  request.txt = "old.txt";
  request.support_dir = dir.path();
  EXPECT_EQ(run_conversion(request).status, 0);
  // "Device info" is how the TXT report begins, so the three bytes "old" were replaced.
  EXPECT_EQ(fixture::read_text(dir.file("old.txt")).substr(0, 11), "Device info");
}

// ---- Support files ----

std::function<void()> header_check;

// Compares the raw format string rather than the formatted text, so it fires once per such log
// call whatever header name is printed. The check is held in a global because a sink is a plain
// function pointer and cannot capture.
void header_sink(log_event* event) {
  if (header_check && std::strcmp(event->format, "Found header format \"%s\"") == 0) header_check();
}

// Runs `check` once the support files stand, while the run is in "header".
conversion_result run_with_check_in_header(const conversion& request, const std::function<void()>& check) {
  // The function-local static registers the sink once per process, however many tests call this
  // function. Its TRACE level lets every line reach the sink.
  static const bool installed = log_add_sink(header_sink, nullptr, LOG_LEVEL_TRACE) == 0;
  EXPECT_TRUE(installed);
  int calls = 0;
  // The lambda captures `calls` and `check` by reference, so it is valid only during this run. It
  // is cleared right after, so a later log line cannot call into a finished frame.
  header_check = [&] {
    ++calls;
    check();
  };
  const conversion_result result = run_conversion(request);
  header_check = nullptr;
  // Exactly one header-format line per run. Zero would mean the check never ran, and two would
  // mean it ran twice.
  EXPECT_EQ(calls, 1);
  return result;
}

// Three support names are planted as links: two point at an existing file outside the directory,
// and one points at a path that does not exist.
TEST(FileSafety, SupportFilesReplaceLinksInsteadOfFollowingThem) {
  temp_dir dir;
  temp_dir elsewhere;
  const std::string victim = elsewhere.file("victim");
  // The victim's distinctive content would reveal any write that went through a link.
  fixture::write_file(victim, {'s', 'e', 'c', 'r', 'e', 't'});
  ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
  const std::string absent = elsewhere.file("absent");
  ASSERT_EQ(symlink(victim.c_str(), dir.file("cmap1_default.pal").c_str()), 0);
  // A dangling link: writing through it would create `absent`, which is checked for afterwards.
  ASSERT_EQ(symlink(absent.c_str(), dir.file("terminess_bold.ttf").c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), dir.file("plxtnd5.fnt").c_str()), 0);

  // The umask is pinned so that the expected mode 0644 does not depend on the mask the test runner
  // inherited. It is restored once the run returns.
  const mode_t saved_mask = umask(022);
  conversion request;
  request.source = valid_file(dir, "in.rbf");
  request.txt = dir.file("out.txt");
  request.support_dir = dir.path();
  std::vector<std::string> faults;
  // The check runs during the header stage, after the support files have been written and before
  // "clear" removes them.
  const conversion_result result = run_with_check_in_header(request, [&] {
    for (const support_file& support : support_files) {
      struct stat status;
      // lstat makes any link still standing count as a fault instead of being followed to the
      // victim.
      if (lstat(dir.file(support.name).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        faults.push_back(std::string(support.name) + " is no regular file");
      else if ((status.st_mode & 07777) != 0644 || size_t(status.st_size) != support.size)
        faults.push_back(std::string(support.name) + " has the wrong mode or size");
    }
  });
  umask(saved_mask);

  EXPECT_EQ(result.status, 0);
  // Faults are collected rather than asserted inside the callback, so every bad name shows up in
  // one failure message.
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_EQ(fixture::read_text(victim), "secret");
  EXPECT_FALSE(std::filesystem::exists(absent));
  // Nothing new appeared beside the victim, so neither link target was written or created.
  EXPECT_EQ(elsewhere.entries(), std::vector<std::string>{"victim"});
  // The links were replaced by regular files and these were removed at the end, leaving only the
  // source and the report.
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.rbf", "out.txt"}));
}

// "clear" removes only the regular files this run wrote: a directory under a
// support name stops "preinit" and stays; a link, or another's file, put in a
// support file's place during the run stays, and so does the file a link
// points at.
TEST(FileSafety, ClearRemovesOnlyTheFilesThisRunWrote) {
  {
    SCOPED_TRACE("directory");
    temp_dir dir;
    // A directory occupies a support file's name, so that file cannot be created there.
    ASSERT_EQ(mkdir(dir.file("plxtnd5.fnt").c_str(), 0755), 0);
    conversion request;
    request.source = valid_file(dir, "in.rbf");
    request.support_dir = dir.path();
    const conversion_result result = run_conversion(request);
    EXPECT_EQ(result.status, -1);
    EXPECT_TRUE(fixture::log_contains(result, "ERROR rbf.cpp: Could not create " + dir.file("plxtnd5.fnt")));
    EXPECT_TRUE(fixture::log_contains(result, "DEBUG rbf.cpp: " + dir.file("plxtnd5.fnt") + " error"));
    // Cleanup ends with status -1 here, and the directory is left in place rather than removed.
    EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:-1");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("plxtnd5.fnt")));
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.rbf", "plxtnd5.fnt"}));
  }
  // The swap happens mid-run in two ways: removing the written file and linking its name to the
  // victim, or renaming the victim over it so the name now holds a different file.
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "link" : "another's file");
    temp_dir dir;
    temp_dir elsewhere;
    const std::string victim = elsewhere.file("victim");
    fixture::write_file(victim, {'k', 'e', 'e', 'p'});
    conversion request;
    request.source = valid_file(dir, "in.rbf");
    request.txt = dir.file("out.txt");
    request.support_dir = dir.path();
    // The name swapped during the header stage, after the engine has written its own file there.
    const std::string swapped = dir.file("terminess_bold.ttf");
    const conversion_result result = run_with_check_in_header(request, [&] {
      if (link ? std::remove(swapped.c_str()) != 0 || symlink(victim.c_str(), swapped.c_str()) != 0
               : std::rename(victim.c_str(), swapped.c_str()) != 0)
        ADD_FAILURE() << "cannot swap the file";
    });
    EXPECT_EQ(result.status, 0);
    // The conversion still succeeds, but "clear" logs an error for the name it found replaced.
    EXPECT_TRUE(fixture::log_contains(result, "DEBUG rbf.cpp: terminess_bold.ttf error"));
    EXPECT_EQ(result.log.back(), "DEBUG rbf.cpp: removed st:-1");
    // The replacement is left exactly as it was put: still a link in one case, still a plain file
    // in the other.
    EXPECT_EQ(is_link(swapped), link);
    // Reads through the link, or reads the moved file. Either way "keep" shows that the victim's
    // content was neither removed nor changed.
    EXPECT_EQ(fixture::read_text(swapped), "keep");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.rbf", "out.txt", "terminess_bold.ttf"}));
  }
}

// ---- Runs in several processes on one support directory ----

// Converts in a child process; the child's exit status is 0 for a run that
// succeeded. A run may wait in a queue for the directory's lock, hence the time.
pid_t start_child_conversion(const conversion& request, int close_in_child = -1) {
  // The child's exit code is 0 only for a successful run. The limit of 600 allows for queueing
  // behind other runs for the directory lock.
  return fixture::start_in_child(
      [&] {
        // A flock lock belongs to the open file description that fork shares with the child. The
        // child closes its copy so that the parent's close alone releases the lock.
        if (close_in_child >= 0) close(close_in_child);
        return run_conversion(request).status == 0 ? 0 : 1;
      },
      600);
}

// Builds a request that converts the committed selftest example to a PDF in `dir`, with `dir` also
// serving as the support directory.
conversion selftest_to_pdf(const temp_dir& dir, const std::string& pdf) {
  conversion request;
  request.source = dir.file("selftest.rbf");
  request.pdf = dir.file(pdf);
  request.support_dir = dir.path();
  return request;
}

// Uses the builder's bytes for the selftest example, which test_examples keeps identical to the
// committed file.
void write_selftest(const temp_dir& dir) {
  fixture::write_file(dir.file("selftest.rbf"), fixture::example_content("selftest.rbf"));
}

TEST(FileSafety, RunsSharingASupportDirectoryTakeTurns) {
  temp_dir dir;
  write_selftest(dir);
  // Takes an exclusive flock on the support directory itself. The child's run is expected to wait
  // for this lock.
  const int held = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  const pid_t child = start_child_conversion(selftest_to_pdf(dir, "out.pdf"), held);
  ASSERT_GT(child, 0);
  // After half a second, WNOHANG returns 0 if the child has not exited yet, meaning it is still
  // waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "the run did not wait for the lock";
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"selftest.rbf"}) << "a support file was written under the lock";
  // Closing the only remaining descriptor releases the lock and lets the child's run proceed.
  close(held);
  EXPECT_EQ(fixture::wait_for_child(child), 0);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.pdf", "selftest.rbf"}));
}

// The report from a single uncontested run is the reference that every concurrent run must match
// byte for byte.
TEST(FileSafety, ThirtyTwoRunsEightAtATimeMakeTheSameReport) {
  temp_dir dir;
  write_selftest(dir);
  ASSERT_EQ(run_conversion(selftest_to_pdf(dir, "single.pdf")).status, 0);
  const bytes single = fixture::read_file(dir.file("single.pdf"));
  std::vector<std::string> expected_entries = {"selftest.rbf", "single.pdf"};
  // Four rounds of eight children each give 32 runs, with up to eight contending for the directory
  // at once.
  for (int round = 0; round < 4; ++round) {
    std::vector<std::pair<pid_t, std::string>> children;
    for (int i = 0; i < 8; ++i) {
      const std::string name = "run-" + std::to_string(round) + "-" + std::to_string(i) + ".pdf";
      const pid_t child = start_child_conversion(selftest_to_pdf(dir, name));
      ASSERT_GT(child, 0);
      children.emplace_back(child, name);
      expected_entries.push_back(name);
    }
    for (const auto& [child, name] : children) {
      EXPECT_EQ(fixture::wait_for_child(child), 0) << name;
      // Existence is checked first so that a missing report fails as a plain mismatch instead of a
      // throw from read_file.
      const bool written = std::filesystem::exists(dir.file(name));
      EXPECT_TRUE(written && fixture::read_file(dir.file(name)) == single) << name << " differs from a single run's report";
    }
  }
  // Sorted to match the order in which dir.entries() is compared. This is why names are collected
  // as children start, not as they finish.
  std::sort(expected_entries.begin(), expected_entries.end());
  EXPECT_EQ(dir.entries(), expected_entries) << "no support file and no lock file stays";
}

// ---- A huge source ----

long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A header reaches at most the byte before 2 x 65535: a report section at the
// highest offset with the largest size ends there. Whatever follows is never
// read, however much it is; one byte less is a cut file.
TEST(FileSafety, OnlyTheAddressablePartOfTheSourceIsRead) {
  // The header's offsets and sizes top out at 65535. A section at offset 65535 of size 65535 ends
  // at byte 131069, so 131070 bytes are addressable.
  const size_t addressable = 2 * 65535;
  fixture::rbf_file layout;
  // The report section has the largest size, filled with 0x5A so its bytes are recognisable.
  layout.report.resize(65535, 0x5A);
  layout.report_offset = 65535;
  // The built file is cut back to header and meta and zero-padded up to 65535 bytes. The report is
  // then appended, so it starts exactly at offset 65535.
  bytes file = layout.build();
  file.resize(fixture::header_size + layout.meta.size());
  file.resize(65535, 0);
  file.insert(file.end(), layout.report.begin(), layout.report.end());
  ASSERT_EQ(file.size(), addressable);

  struct case_t {
    const char* name;
    long long size;  // the file is cut or padded with zeros (sparse) to this size
    bool converts;
  };
  const case_t cases[] = {
      {"ends with the section", static_cast<long long>(addressable), true},
      {"one byte more", static_cast<long long>(addressable) + 1, true},
      {"5 GiB", 5LL << 30, true},
      {"one byte short", static_cast<long long>(addressable) - 1, false},
  };
  temp_dir dir;
  std::string reference;
  for (const case_t& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.file("in.rbf");
    fixture::write_file(source, file);
    // truncate extends with a hole or cuts the file. 5LL << 30 is 5368709120 bytes, which leaves a
    // sparse file that uses little disk.
    ASSERT_EQ(truncate(source.c_str(), off_t(c.size)), 0);
    conversion request;
    request.source = source;
    request.txt = dir.file("out.txt");
    request.support_dir = dir.path();
    const long peak_before = peak_resident_kib();
    const auto started = std::chrono::steady_clock::now();
    const conversion_result result = run_conversion(request);
    const auto elapsed = std::chrono::steady_clock::now() - started;
    // The limit of 50 * 1024 KiB (50 MiB) added to the peak, together with the 10-second limit,
    // shows the 5 GiB case reads no more than the addressable part.
    EXPECT_LT(peak_resident_kib() - peak_before, 50 * 1024) << "KiB of peak resident memory added";
    EXPECT_LT(elapsed, std::chrono::seconds(10));
    // The engine logs the whole file size, including bytes it then never reads.
    EXPECT_TRUE(fixture::log_contains(result, "TRACE rbf.cpp: File size " + std::to_string(c.size)));
    if (!c.converts) {
      EXPECT_EQ(result.status, -1);
      // At 131069 bytes the report section lacks its last byte, and the header check rejects it.
      EXPECT_TRUE(fixture::log_contains(result, "ERROR header_1.cpp: Invalid size of report section"));
      continue;
    }
    EXPECT_EQ(result.status, 0);
    const std::string report = fixture::read_text(dir.file("out.txt"));
    // The first converting case sets the reference. Every later case must give the same report, so
    // the trailing bytes do not change the output.
    if (reference.empty()) reference = report;
    EXPECT_EQ(report, reference);
  }
}

}  // namespace

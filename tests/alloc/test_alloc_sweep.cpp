// The program converts with its Nth allocation failing, once or from then on,
// for N across the whole conversion, and under a range of address space
// limits. Every run either makes the report byte for byte, or prints the
// failure line and leaves no PDF and no support file: no crash, no hang, no
// report called a success that lacks a part.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine_runner.h"
#include "examples.h"  // fixture::source_dir

namespace {

const std::string failure_line = "\"Были обнаружены ошибки\"";
// PLplot's time library ends the process itself when plinit runs short.
const std::string library_exit_text = "configqsas: out of memory";
// Where a library crashes on an allocation that failed, with nothing the
// engine can do: it calls them with memory to spare and checks what they
// return. Such a run must still leave nothing behind.
const char* const library_crash_points[] = {
    "pl_create_tempfile@libplplot.so.17",  // PLplot copies into the name it did not get, listing its drivers
    "lt_dlopenadvise@libltdl.so.7",        // libltdl, while PLplot loads the mem driver
    "c_plspal1@libplplot.so.17",           // PLplot fills the colour map it did not get, in plinit
    "c_plinit@libplplot.so.17",            // PLplot copies into the device name it did not get
};
constexpr unsigned run_seconds = 3;  // a run takes a tenth of a second
// Runs of one sweep at most: a conversion with more allocations gets a spread.
constexpr size_t sweep_budget = 2500;

struct sweep_row {
  const char* name;
  const char* example;
  const char* key;  // -p or -t
  bool once;        // only the Nth allocation fails, not the later ones too
};

const sweep_row rows[] = {
    {"selftest_pdf_from", "selftest.rbf", "-p", false}, {"selftest_pdf_once", "selftest.rbf", "-p", true},
    {"selftest_txt_from", "selftest.rbf", "-t", false}, {"selftest_txt_once", "selftest.rbf", "-t", true},
    {"service_pdf_from", "service-test.rbf", "-p", false}, {"service_pdf_once", "service-test.rbf", "-p", true},
    {"service_txt_from", "service-test.rbf", "-t", false}, {"service_txt_once", "service-test.rbf", "-t", true},
};

void PrintTo(const sweep_row& row, std::ostream* out) { *out << row.name; }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// How a run was set up: the failing allocation, or the address space limit.
struct fault {
  unsigned long fail_at = 0;  // 0: no allocation fails
  bool once = false;
  size_t address_space_kb = 0;  // 0: no limit
  bool trace = false;
};

struct outcome {
  int exit_code = -1;
  int ending_signal = 0;
  std::string error_output;
  bool report_left = false;
  std::string report;
  std::vector<std::string> files_left;  // besides the program, the source, the report and the run's records
  bool reached_source = false;  // the program got as far as opening the source
  unsigned long counted = 0;
  std::vector<std::string> callers;  // while tracing: the library of each counted allocation
  std::vector<std::string> crash_stack;  // function@library, innermost first, when it crashed
};

// A copy of the program alone in a directory, with the source beside it:
// everything a run leaves there shows.
class program_copy {
 public:
  explicit program_copy(const sweep_row& row)
      : program_(dir_.file("quorix")), source_(dir_.file("source.rbf")),
        report_(dir_.file(std::string("report") + (std::string(row.key) == "-p" ? ".pdf" : ".txt"))),
        key_(row.key) {
    std::filesystem::copy_file(QUORIX_PROGRAM_FILE, program_);
    std::filesystem::copy_file(fixture::source_dir() + "/examples/" + row.example, source_);
  }

  outcome run(const fault& how) const {
    std::filesystem::remove(report_);
    const std::string errors = dir_.file("stderr.txt");
    const std::string counts = dir_.file("counts.txt");
    const std::string crash = dir_.file("crash.txt");
    std::filesystem::remove(counts);
    std::filesystem::remove(crash);
    std::vector<std::string> environment = {
        "TZ=UTC", "LC_ALL=C.UTF-8", "QT_QPA_PLATFORM=offscreen", "HOME=" + dir_.path(),
        "XDG_RUNTIME_DIR=" + dir_.path(),
        std::string("LD_PRELOAD=") + QUORIX_FAIL_ALLOC, "QUORIX_ALLOC_ARM=" + source_,
        "QUORIX_ALLOC_REPORT=" + counts, "QUORIX_ALLOC_CRASH=" + crash,
        "QUORIX_ALLOC_FAIL=" + std::to_string(how.fail_at)};
    if (how.once) environment.push_back("QUORIX_ALLOC_ONCE=1");
    if (how.trace) environment.push_back("QUORIX_ALLOC_TRACE=1");
    const std::vector<std::string> arguments = {program_, "-g", "-i", source_, key_, report_, "-l", "en"};
    const size_t limit_kb = how.address_space_kb;
    const pid_t child = fixture::start_program(
        arguments, environment,
        [&]() -> int {
          if (!fixture::waiting_standard_input()) return 126;
          const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
          if (fd < 0 || dup2(fd, STDERR_FILENO) != STDERR_FILENO) return 126;
          if (limit_kb != 0) {
            const rlimit limit{rlim_t(limit_kb) * 1024, rlim_t(limit_kb) * 1024};
            if (setrlimit(RLIMIT_AS, &limit) != 0) return 126;
          }
          return 0;
        },
        run_seconds);
    outcome result;
    result.exit_code = fixture::wait_for_child(child, &result.ending_signal);
    result.error_output = file_bytes(errors);
    result.report_left = std::filesystem::exists(report_);
    if (result.report_left) result.report = file_bytes(report_);
    // Whatever else is there the run left: its support files, or PLplot's scratch file.
    const std::set<std::string> own = {"quorix", "source.rbf", "stderr.txt", "counts.txt", "crash.txt",
                                       std::filesystem::path(report_).filename().string()};
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      if (!own.count(entry.path().filename().string())) result.files_left.push_back(entry.path().filename().string());
    std::sort(result.files_left.begin(), result.files_left.end());
    std::ifstream count_file(counts);
    result.reached_source = bool(count_file);
    count_file >> result.counted;
    for (std::string caller; count_file >> caller;) result.callers.push_back(caller);
    std::ifstream crash_file(crash);
    for (std::string frame; crash_file >> frame;) result.crash_stack.push_back(frame);
    return result;
  }

  bool is_pdf() const { return key_ == "-p"; }

 private:
  fixture::temp_dir dir_;
  std::string program_;
  std::string source_;
  std::string report_;
  std::string key_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string describe(const fault& how) {
  if (how.address_space_kb != 0) return "RLIMIT_AS " + std::to_string(how.address_space_kb) + " KB";
  return std::string(how.once ? "once" : "from") + " N=" + std::to_string(how.fail_at);
}

std::string last_line(const std::string& text) {
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
  const size_t newline = trimmed.rfind('\n');
  return newline == std::string::npos ? trimmed : trimmed.substr(newline + 1);
}

// The named library point where a run crashed, between the crash and the
// first frame of the program; empty when it crashed elsewhere, or not at all.
std::string library_crash_point(const outcome& run) {
  if (run.ending_signal != SIGSEGV && run.ending_signal != SIGBUS) return "";
  for (const std::string& frame : run.crash_stack) {
    if (contains(frame, "@quorix")) break;
    for (const char* point : library_crash_points)
      if (frame == point) return point;
  }
  return "";
}

// What is wrong with a run; empty when it keeps the rule. A library that ends
// the process itself is named apart, and must still leave nothing.
std::string judge(const program_copy& copy, const outcome& run, const std::string& reference) {
  std::string left;
  for (const std::string& name : run.files_left) left += " " + name;
  if (run.ending_signal == SIGALRM) return "hangs";
  const bool report_left = copy.is_pdf() && run.report_left;
  if (contains(run.error_output, library_exit_text)) {
    if (run.ending_signal == 0 && run.exit_code != 0 && left.empty() && !report_left) return "";
    return "library exit ending with " +
           (run.ending_signal != 0 ? "signal " + std::to_string(run.ending_signal) : "status " + std::to_string(run.exit_code)) +
           (left.empty() ? "" : ", leaving" + left) + (report_left ? ", leaving the PDF" : "");
  }
  if (!library_crash_point(run).empty() && left.empty() && !report_left) return "";
  if (run.ending_signal != 0)
    return "crashes with signal " + std::to_string(run.ending_signal) + (left.empty() ? "" : ", leaving" + left) +
           ": " + last_line(run.error_output) + " [" + (run.crash_stack.empty() ? "" : run.crash_stack[0]) + "]";
  if (run.exit_code != 0) return "exits " + std::to_string(run.exit_code) + ": " + last_line(run.error_output);
  if (!left.empty()) return "leaves" + left;
  if (contains(run.error_output, failure_line)) {
    if (report_left) return "fails but leaves the PDF";
    return "";
  }
  if (!run.report_left) return "succeeds without a report";
  if (run.report != reference) return "succeeds with a report that differs";
  return "";
}

// The allocations to fail: where the caller changes library (a new part of the
// conversion starts) and an even spread, thinned evenly to the budget.
std::vector<unsigned long> sweep_points(const std::vector<std::string>& callers, unsigned long total) {
  std::set<unsigned long> points;
  for (unsigned long n = 1; n <= total; ++n)
    if (n == 1 || n > callers.size() || callers[n - 1] != callers[n - 2]) points.insert(n);
  const unsigned long stride = std::max<unsigned long>(1, total / sweep_budget);
  for (unsigned long n = 1; n <= total; n += stride) points.insert(n);
  points.insert(total);
  std::vector<unsigned long> all(points.begin(), points.end());
  if (all.size() <= sweep_budget) return all;
  std::vector<unsigned long> kept;
  for (size_t i = 0; i < sweep_budget; ++i) kept.push_back(all[i * (all.size() - 1) / (sweep_budget - 1)]);
  return kept;
}

class AllocationSweep : public ::testing::TestWithParam<sweep_row> {};

// A run with no failure counts the conversion's allocations and makes the
// report every other run is held to.
TEST_P(AllocationSweep, EveryFailedAllocationFailsTheReportCleanly) {
  const program_copy copy(GetParam());
  fault calibration;
  calibration.trace = true;
  const outcome plain = copy.run(calibration);
  ASSERT_EQ(judge(copy, plain, plain.report), "");
  ASSERT_TRUE(plain.error_output.empty()) << plain.error_output;
  ASSERT_TRUE(plain.report_left);
  ASSERT_GT(plain.counted, 0u) << "the preloaded allocator saw nothing";
  {
    const outcome again = copy.run(fault{});
    ASSERT_EQ(again.counted, plain.counted) << "the count is not the same from run to run";
  }

  std::map<std::string, std::vector<std::string>> faults;  // what went wrong: the runs
  std::map<std::string, size_t> library_crashes;             // the named point: its runs
  const std::vector<unsigned long> points = sweep_points(plain.callers, plain.counted);
  size_t runs = 0;
  for (unsigned long n : points) {
    fault how;
    how.fail_at = n;
    how.once = GetParam().once;
    const outcome run = copy.run(how);
    const std::string wrong = judge(copy, run, plain.report);
    ++runs;
    const std::string caller = n <= plain.callers.size() ? plain.callers[n - 1] : "?";
    if (!wrong.empty()) faults[wrong].push_back(describe(how) + " (" + caller + ")");
    const std::string point = library_crash_point(run);
    if (wrong.empty() && !point.empty()) ++library_crashes[point];
  }
  std::ostringstream summary;
  for (const auto& [wrong, where] : faults) {
    summary << wrong << ": " << where.size() << " run(s):";
    for (const std::string& run : where) summary << " " << run;
    summary << "\n";
  }
  std::cout << GetParam().name << ": " << plain.counted << " allocations, " << runs << " runs\n";
  for (const auto& [point, count] : library_crashes)
    std::cout << "  " << count << " run(s) crashed in " << point << ", leaving nothing\n";
  EXPECT_TRUE(faults.empty()) << summary.str();
}

// From the lowest limit at which the program starts up to where the report
// succeeds, in steps.
// A limit holds from then on: one row per report.
class AddressSpaceSweep : public ::testing::TestWithParam<sweep_row> {};

std::vector<sweep_row> reports() {
  std::vector<sweep_row> from_rows;
  for (const sweep_row& row : rows)
    if (!row.once) from_rows.push_back(row);
  return from_rows;
}

TEST_P(AddressSpaceSweep, EveryLimitFailsTheReportCleanly) {
  const program_copy copy(GetParam());
  const outcome plain = copy.run(fault{});
  ASSERT_EQ(judge(copy, plain, plain.report), "");
  ASSERT_TRUE(plain.report_left);

  std::map<std::string, std::vector<std::string>> faults;
  bool started = false;
  size_t succeeded_in_a_row = 0;
  size_t judged = 0, failed_cleanly = 0, lowest_kb = 0;
  // Coarse up to where the program starts, then fine.
  for (size_t limit_kb = 40000; limit_kb <= 400000 && succeeded_in_a_row < 8; limit_kb += started ? 50 : 1000) {
    fault how;
    how.address_space_kb = limit_kb;
    const outcome run = copy.run(how);
    // Below its start the program fails before it reads the source.
    if (!run.reached_source) continue;
    if (!started) {
      started = true;
      limit_kb -= 1000;  // the step over the start again, finely
      continue;
    }
    const std::string wrong = judge(copy, run, plain.report);
    if (!wrong.empty()) faults[wrong].push_back(describe(how));
    if (lowest_kb == 0) lowest_kb = limit_kb;
    ++judged;
    if (wrong.empty() && contains(run.error_output, failure_line)) ++failed_cleanly;
    const bool succeeded = wrong.empty() && !contains(run.error_output, failure_line);
    succeeded_in_a_row = succeeded ? succeeded_in_a_row + 1 : 0;
  }
  EXPECT_TRUE(started) << "the program never started";
  std::cout << GetParam().name << ": " << judged << " limits from " << lowest_kb << " KB, " << failed_cleanly
            << " failing the report\n";
  std::ostringstream summary;
  for (const auto& [wrong, where] : faults) {
    summary << wrong << ": " << where.size() << " run(s):";
    for (const std::string& run : where) summary << " " << run;
    summary << "\n";
  }
  EXPECT_TRUE(faults.empty()) << summary.str();
}

std::string row_name(const ::testing::TestParamInfo<sweep_row>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Rows, AllocationSweep, ::testing::ValuesIn(rows), row_name);
INSTANTIATE_TEST_SUITE_P(Rows, AddressSpaceSweep, ::testing::ValuesIn(reports()), row_name);

}  // namespace

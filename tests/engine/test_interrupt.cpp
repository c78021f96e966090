// SIGINT, SIGTERM and SIGHUP during a run: the support files that the run
// wrote go with the process, wherever the relative support directory resolves
// at that moment, whichever thread takes the signal, and so they do when a
// library calls exit or crashes; outside a run, and for a signal the caller handles or
// ignores, the dispositions are the caller's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine.h"
#include "engine_runner.h"
#include "interrupt.h"
#include "support_files.h"

namespace {

using fixture::temp_dir;

struct interrupt_case {
  const char* name;
  int signal_number;
  const char* at;     // the log text at which the signal is raised
  bool foreign_file;  // first another file is renamed over cmap0_default.pal
  std::vector<std::string> left;  // the support directory afterwards
};

// The support directory is "support", relative to the directory the run
// starts in: "preinit" writes through it, then moves into it. The log capture
// sees every line whatever the engine's level.
TEST(Interrupt, SignalTakesAlongTheSupportFilesThisRunWrote) {
  const interrupt_case cases[] = {
      {"SIGINT with two files written, before the move", SIGINT, "create grid", false, {}},
      {"SIGTERM after the move", SIGTERM, "File size", false, {}},
      {"SIGHUP after the move, a foreign file under one name", SIGHUP, "File size", true, {"cmap0_default.pal"}},
      // A library that crashes (here it aborts) mid-run.
      {"SIGABRT after the move", SIGABRT, "File size", false, {}},
  };
  for (const interrupt_case& test : cases) {
    SCOPED_TRACE(test.name);
    temp_dir root;
    const std::string source = fixture::valid_file(root);
    const std::string support = root.file("support");
    ASSERT_EQ(mkdir(support.c_str(), 0700), 0);
    const std::string foreign = root.file("foreign");
    fixture::write_file(foreign, fixture::bytes{'k', 'e', 'e', 'p'});

    const pid_t child = fixture::start_in_child([&] {
      signal(test.signal_number, SIG_DFL);
      if (chdir(root.path().c_str()) != 0) return 2;
      fixture::log_capture capture;
      capture.on_line = [&](const std::string& line) {
        if (line.find(test.at) == std::string::npos) return;
        if (test.foreign_file) std::rename(foreign.c_str(), (support + "/cmap0_default.pal").c_str());
        raise(test.signal_number);
      };
      rbf_context* context = engine_create("support");
      if (!context || engine_set_source(context, source.c_str()) != 0) return 3;
      engine_run(context);
      engine_destroy(context);
      return 4;  // the signal did not end the run
    });
    int ending_signal = 0;
    EXPECT_EQ(fixture::wait_for_child(child, &ending_signal), -1);
    EXPECT_EQ(ending_signal, test.signal_number);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(support))
      left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, test.left);
    if (test.foreign_file) {
      EXPECT_EQ(fixture::read_text(support + "/cmap0_default.pal"), "keep");
    }
  }
}

int handled = 0;
void count_signal(int) { ++handled; }
bool files_kept = true;

// Called for each item, in the support directory: neither an ignored signal
// nor one that the caller handles costs the run its support files.
void raise_ignored_and_handled() {
  raise(SIGTERM);
  raise(SIGINT);
  struct stat status;
  for (const support_file& file : support_files) files_kept &= lstat(file.name, &status) == 0;
}

bool disposition_is(int signal_number, void (*handler)(int)) {
  struct sigaction now;
  return sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == handler;
}

// 0 when the run's result is `expected` and, once it returned, each disposition
// is the one set before; fault bits otherwise.
int run_faults(const temp_dir& dir, const std::string& source, int expected) {
  rbf_context* context = engine_create(dir.path().c_str());
  if (!context) return 1;
  int found = 0;
  if (engine_set_source(context, source.c_str()) != 0 ||
      engine_set_txt_output(context, dir.file("out.txt").c_str()) != 0 ||
      engine_set_progress_callback(context, raise_ignored_and_handled) != 0)
    found |= 1;
  if (engine_run(context) != expected) found |= 2;
  if (!disposition_is(SIGINT, count_signal)) found |= 4;
  if (!disposition_is(SIGTERM, SIG_IGN)) found |= 8;
  if (!disposition_is(SIGHUP, SIG_DFL)) found |= 16;
  engine_destroy(context);
  return found;
}

// The guard takes over a signal only at its default action: one ignored or
// handled by the caller stays so through the run, and each item raises both.
// After runs that succeed or fail, each disposition is again the one set before.
TEST(Interrupt, DispositionsStayTheCallersOutsideARun) {
  temp_dir dir;
  const std::string source = fixture::valid_file(dir);
  const int faults = fixture::run_in_child([&] {
    signal(SIGINT, count_signal);
    signal(SIGTERM, SIG_IGN);
    signal(SIGHUP, SIG_DFL);
    int found = run_faults(dir, source, 0);
    if (handled == 0) found |= 32;
    found |= run_faults(dir, dir.file("absent.rbf"), -1);
    const int before = handled;
    raise(SIGINT);
    if (handled != before + 1) found |= 64;
    if (!files_kept) found |= 128;
    return found;
  });
  EXPECT_EQ(faults, 0) << "fault bits";
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"out.txt", "valid.rbf"}));
}

// One TXT conversion of `source` with its support files in `support`, in the
// calling process (a child: it need not end), `on_item` called for each item.
void convert_in_child(const std::string& source, const std::string& support, engine_callback on_item) {
  rbf_context* context = engine_create(support.c_str());
  if (!context || engine_set_source(context, source.c_str()) != 0 ||
      engine_set_txt_output(context, (support + "/out.txt").c_str()) != 0 ||
      engine_set_progress_callback(context, on_item) != 0)
    _exit(3);
  engine_run(context);
  engine_destroy(context);
}

// A library that ends the process with exit in the middle of a run (PLplot's
// time library does so when memory runs out) takes the support files along.
TEST(Interrupt, ExitMidRunTakesAlongTheSupportFiles) {
  temp_dir root;
  temp_dir support_dir;
  const std::string source = fixture::valid_file(root);
  const std::string support = support_dir.path();
  EXPECT_EQ(fixture::run_in_child([&] {
              convert_in_child(source, support, [] { std::exit(7); });
              return 4;
            }),
            7);
  EXPECT_EQ(support_dir.entries(), std::vector<std::string>{"out.txt"});
}

sigset_t guarded_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, signal_number);
  return set;
}

// Renews the first support file in the current (support) directory as a run
// writes one, with the signals held, while another thread with the signals
// open takes SIGTERM; records it only then.
void renew_a_support_file_while_another_thread_is_signalled() {
  const std::string renewed = support_files[0].name;
  sigset_t saved;
  interrupt_hold(&saved);
  // Made beside the old file, so that it cannot get the old one's inode.
  const std::string made = renewed + ".new";
  const int fd = open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  struct stat status;
  if (fd < 0 || fstat(fd, &status) != 0 || std::rename(made.c_str(), renewed.c_str()) != 0) _exit(5);
  close(fd);
  std::thread other([] {
    const sigset_t set = guarded_signal_set();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTERM);
  });
  other.join();
  interrupt_guard_note(0, identity_of(status));
  interrupt_release(&saved);
  _exit(6);  // the signal did not end the run
}

// Another thread with the signals open, as a window's threads are, takes the
// signal while the converting thread holds them around a support file that it
// has just created anew and not yet recorded: the file still goes, because the
// signal waits for the converting thread.
TEST(Interrupt, SignalTakenByAnotherThreadWaitsForTheConvertingThread) {
  temp_dir root;
  temp_dir support_dir;
  const std::string source = fixture::valid_file(root);
  const std::string support = support_dir.path();
  const pid_t child = fixture::start_in_child([&] {
    signal(SIGTERM, SIG_DFL);
    convert_in_child(source, support, renew_a_support_file_while_another_thread_is_signalled);
    return 4;
  });
  int ending_signal = 0;
  EXPECT_EQ(fixture::wait_for_child(child, &ending_signal), -1);
  EXPECT_EQ(ending_signal, SIGTERM);
  EXPECT_EQ(support_dir.entries(), std::vector<std::string>{"out.txt"});
}

}  // namespace

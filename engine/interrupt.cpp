#include "interrupt.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "support_files.h"

namespace {

// The interrupts, held around each create; then the signals of a crash, which
// a library that runs out of memory may cause: they take the files along too.
const int guarded_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int guarded_count = sizeof guarded_signals / sizeof guarded_signals[0];
constexpr int interrupt_count = 3;

bool is_interrupt(int signal_number) {
  for (int i = 0; i < interrupt_count; ++i)
    if (guarded_signals[i] == signal_number) return true;
  return false;
}

// Everything the handler reads is a lock-free atomic, as a handler may read
// nothing else. The directory's descriptor resolves the bare names both before
// and after the run moves there, whatever the support directory was relative to.
struct guarded_file {
  std::atomic<dev_t> device;
  std::atomic<ino_t> inode;
  std::atomic<bool> known;
};
static_assert(std::atomic<dev_t>::is_always_lock_free && std::atomic<ino_t>::is_always_lock_free &&
                  std::atomic<void (*)()>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
                  std::atomic<pthread_t>::is_always_lock_free,
              "a signal handler may read lock-free atomics only");

std::atomic<int> guarded_dir{-1};
guarded_file guarded_files[support_file_count];
std::atomic<bool> taken_over[guarded_count];
// The thread that runs the conversion: it alone holds the signals around a
// create, so it alone knows which files are written.
std::atomic<pthread_t> guarded_thread;
std::atomic<bool> guarding{false};
std::atomic<void (*)()> also_cleanup{nullptr};
const void* guard_owner = nullptr;

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int i = 0; i < interrupt_count; ++i) sigaddset(&set, guarded_signals[i]);
  return set;
}

// Only async-signal-safe calls: fstatat, unlinkat, and what the extra clean-up makes.
void remove_guarded_files() {
  if (void (*cleanup)() = also_cleanup.exchange(nullptr)) cleanup();
  const int dir = guarded_dir.load();
  if (dir < 0) return;
  for (int i = 0; i < support_file_count; ++i) {
    const guarded_file& file = guarded_files[i];
    struct stat status;
    if (!file.known.load() || fstatat(dir, support_files[i].name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(status.st_mode) && status.st_dev == file.device.load() && status.st_ino == file.inode.load())
      unlinkat(dir, support_files[i].name, 0);
  }
}

void set_default(int signal_number) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Only async-signal-safe calls: pthread_self, pthread_kill, fstatat, unlinkat,
// sigaction, raise. Another thread (one of a window's) hands an interrupt to
// the converting thread, where it waits while a file is being created; a crash
// is dealt with where it happens.
extern "C" void on_guarded_signal(int signal_number) {
  const int saved_errno = errno;
  const pthread_t converting = guarded_thread.load();
  if (is_interrupt(signal_number) && !pthread_equal(pthread_self(), converting)) {
    pthread_kill(converting, signal_number);
  } else {
    remove_guarded_files();
    // Delivered again once this returns, and then it ends the process.
    set_default(signal_number);
    for (int i = 0; i < guarded_count; ++i)
      if (guarded_signals[i] == signal_number) taken_over[i].store(false);
    raise(signal_number);
  }
  errno = saved_errno;
}

// A library that calls exit mid-run takes the files along, and ends the
// process there with its status, as a signal would: what other exit handlers
// do in a process short of memory (the usual reason) may crash it.
extern "C" void remove_at_exit(int status, void*) {
  if (!guarding.load()) return;
  remove_guarded_files();
  _exit(status);
}

}  // namespace

void interrupt_guard_begin(const char* support_dir, const void* owner) {
  interrupt_guard_end(guard_owner);
  static const bool exit_hooked = on_exit(remove_at_exit, nullptr) == 0;
  (void)exit_hooked;
  struct sigaction handler {};
  handler.sa_handler = on_guarded_signal;
  handler.sa_mask = interrupt_set();  // one signal's removal at a time
  handler.sa_flags = SA_RESTART;
  // Held while the handlers go in: one that came in between would find them half set.
  sigset_t saved;
  interrupt_hold(&saved);
  guard_owner = owner;
  guarded_dir.store(open(support_dir, O_PATH | O_DIRECTORY | O_CLOEXEC));
  for (guarded_file& file : guarded_files) file.known.store(false);
  guarded_thread.store(pthread_self());
  guarding.store(true);
  for (int i = 0; i < guarded_count; ++i) {
    struct sigaction now;
    const bool is_default = sigaction(guarded_signals[i], nullptr, &now) == 0 &&
                            (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL;
    taken_over[i].store(is_default && sigaction(guarded_signals[i], &handler, nullptr) == 0);
  }
  interrupt_release(&saved);
}

void interrupt_guard_note(int index, const file_identity& identity) {
  if (index < 0 || index >= support_file_count) return;
  guarded_file& file = guarded_files[index];
  file.device.store(identity.device);
  file.inode.store(identity.inode);
  file.known.store(identity.known);
}

void interrupt_guard_also(void (*cleanup)()) { also_cleanup.store(cleanup); }

void interrupt_guard_end(const void* owner) {
  if (!owner || owner != guard_owner) return;
  sigset_t saved;
  interrupt_hold(&saved);
  for (int i = 0; i < guarded_count; ++i) {
    if (taken_over[i].load()) set_default(guarded_signals[i]);
    taken_over[i].store(false);
  }
  guarding.store(false);
  also_cleanup.store(nullptr);
  guard_owner = nullptr;
  for (guarded_file& file : guarded_files) file.known.store(false);
  const int dir = guarded_dir.exchange(-1);
  if (dir >= 0) close(dir);
  interrupt_release(&saved);
}

// pthread_sigmask, not sigprocmask: a window's program has threads.
void interrupt_hold(sigset_t* saved) {
  const sigset_t set = interrupt_set();
  pthread_sigmask(SIG_BLOCK, &set, saved);
}

void interrupt_release(const sigset_t* saved) { pthread_sigmask(SIG_SETMASK, saved, nullptr); }

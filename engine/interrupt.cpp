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

const int guarded_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int guarded_count = sizeof guarded_signals / sizeof guarded_signals[0];

// Everything the handler reads is a lock-free atomic, as a handler may read
// nothing else. The directory's descriptor resolves the bare names both before
// and after the run moves there, whatever the support directory was relative to.
struct guarded_file {
  std::atomic<dev_t> device;
  std::atomic<ino_t> inode;
  std::atomic<bool> known;
};
static_assert(std::atomic<dev_t>::is_always_lock_free && std::atomic<ino_t>::is_always_lock_free &&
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
const void* guard_owner = nullptr;

sigset_t guarded_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : guarded_signals) sigaddset(&set, signal_number);
  return set;
}

// Only async-signal-safe calls: fstatat, unlinkat.
void remove_guarded_files() {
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
// sigaction, raise. Another thread (one of a window's) hands the signal to the
// converting thread, where it waits while a file is being created.
extern "C" void on_guarded_signal(int signal_number) {
  const int saved_errno = errno;
  const pthread_t converting = guarded_thread.load();
  if (!pthread_equal(pthread_self(), converting)) {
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

// A library that calls exit mid-run takes the files along as a signal does.
extern "C" void remove_at_exit() {
  if (guarding.load()) remove_guarded_files();
}

}  // namespace

void interrupt_guard_begin(const char* support_dir, const void* owner) {
  interrupt_guard_end(guard_owner);
  static const bool exit_hooked = std::atexit(remove_at_exit) == 0;
  (void)exit_hooked;
  struct sigaction handler {};
  handler.sa_handler = on_guarded_signal;
  handler.sa_mask = guarded_set();  // one signal's removal at a time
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

void interrupt_guard_end(const void* owner) {
  if (!owner || owner != guard_owner) return;
  sigset_t saved;
  interrupt_hold(&saved);
  for (int i = 0; i < guarded_count; ++i) {
    if (taken_over[i].load()) set_default(guarded_signals[i]);
    taken_over[i].store(false);
  }
  guarding.store(false);
  guard_owner = nullptr;
  for (guarded_file& file : guarded_files) file.known.store(false);
  const int dir = guarded_dir.exchange(-1);
  if (dir >= 0) close(dir);
  interrupt_release(&saved);
}

// pthread_sigmask, not sigprocmask: a window's program has threads.
void interrupt_hold(sigset_t* saved) {
  const sigset_t set = guarded_set();
  pthread_sigmask(SIG_BLOCK, &set, saved);
}

void interrupt_release(const sigset_t* saved) { pthread_sigmask(SIG_SETMASK, saved, nullptr); }

#include "interrupt.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "rbf.h"
#include "support_files.h"

namespace {

const int guarded_signals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int guarded_count = sizeof guarded_signals / sizeof guarded_signals[0];

// Everything the handler reads, set up before it is installed. The directory's
// descriptor resolves the bare names both before and after the run moves there,
// whatever the support directory was relative to.
int guarded_dir = -1;
const file_identity* guarded_identities = nullptr;
struct sigaction previous[guarded_count];
bool installed[guarded_count];

sigset_t guarded_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : guarded_signals) sigaddset(&set, signal_number);
  return set;
}

// Only async-signal-safe calls: fstatat, unlinkat, sigaction, raise.
extern "C" void on_guarded_signal(int signal_number) {
  const int saved_errno = errno;
  if (guarded_dir >= 0 && guarded_identities) {
    for (int i = 0; i < support_file_count; ++i) {
      const file_identity& identity = guarded_identities[i];
      struct stat status;
      if (!identity.known ||
          fstatat(guarded_dir, support_files[i].name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        continue;
      if (S_ISREG(status.st_mode) && status.st_dev == identity.device && status.st_ino == identity.inode)
        unlinkat(guarded_dir, support_files[i].name, 0);
    }
  }
  // Delivered again once this returns, with the disposition from before the run.
  for (int i = 0; i < guarded_count; ++i) {
    if (guarded_signals[i] == signal_number && installed[i]) {
      sigaction(signal_number, &previous[i], nullptr);
      installed[i] = false;
    }
  }
  raise(signal_number);
  errno = saved_errno;
}

}  // namespace

void interrupt_guard_begin(const char* support_dir, const file_identity* identities) {
  interrupt_guard_end(guarded_identities);
  guarded_dir = open(support_dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
  guarded_identities = identities;
  struct sigaction handler {};
  handler.sa_handler = on_guarded_signal;
  handler.sa_mask = guarded_set();  // one signal's removal at a time
  handler.sa_flags = SA_RESTART;
  for (int i = 0; i < guarded_count; ++i) {
    installed[i] = false;
    if (sigaction(guarded_signals[i], nullptr, &previous[i]) != 0 || previous[i].sa_handler == SIG_IGN) continue;
    installed[i] = sigaction(guarded_signals[i], &handler, nullptr) == 0;
  }
}

void interrupt_guard_end(const file_identity* identities) {
  if (!identities || identities != guarded_identities) return;
  sigset_t saved;
  interrupt_hold(&saved);
  for (int i = 0; i < guarded_count; ++i) {
    if (installed[i]) sigaction(guarded_signals[i], &previous[i], nullptr);
    installed[i] = false;
  }
  guarded_identities = nullptr;
  if (guarded_dir >= 0) close(guarded_dir);
  guarded_dir = -1;
  interrupt_release(&saved);
}

void interrupt_hold(sigset_t* saved) {
  const sigset_t set = guarded_set();
  sigprocmask(SIG_BLOCK, &set, saved);
}

void interrupt_release(const sigset_t* saved) { sigprocmask(SIG_SETMASK, saved, nullptr); }

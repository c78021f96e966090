// SIGINT, SIGTERM and SIGHUP while a run holds its support files: the files
// that this run wrote go, then the process ends by the signal as it would have.
#pragma once

#include <signal.h>

struct file_identity;

// From here to interrupt_guard_end the three signals remove those of the
// support files in `support_dir` whose entry in `identities` (one per support
// file) is known and still names the file, then end the process by the signal.
// A signal ignored when the guard starts stays ignored.
void interrupt_guard_begin(const char* support_dir, const file_identity* identities);

// Puts back the dispositions from before interrupt_guard_begin; nothing when
// `identities` is not the guarded run's.
void interrupt_guard_end(const file_identity* identities);

// Between these two the three signals wait, so that a file created in between
// is never left uncounted: its identity is recorded before one comes in.
void interrupt_hold(sigset_t* saved);
void interrupt_release(const sigset_t* saved);

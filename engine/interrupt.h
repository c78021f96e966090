// SIGINT, SIGTERM and SIGHUP while a run holds its support files: the files
// that this run wrote go, then the process ends by the signal as it would have.
// The same removal runs when a library ends the process with exit mid-run, or
// crashes it (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT).
#pragma once

#include <signal.h>

#include "file_io.h"

// From here to interrupt_guard_end, each of those signals whose disposition is
// the default removes those support files in `support_dir`
// that interrupt_guard_note recorded and that still are the recorded files,
// then ends the process by the signal. A signal that the caller ignores or
// handles stays the caller's. `owner` marks the run that ends the guard.
void interrupt_guard_begin(const char* support_dir, const void* owner);

// Records support file `index` as written by this run; call it with the
// signals held, right after the file was created, so that it is never left
// uncounted.
void interrupt_guard_note(int index, const file_identity& identity);

// While set, `cleanup` runs too wherever the support files go on a signal, a
// crash or an exit: it must make only async-signal-safe calls. Null unsets it.
void interrupt_guard_also(void (*cleanup)());

// Puts those signals back to the default; nothing when `owner` is not the
// guarded run's.
void interrupt_guard_end(const void* owner);

// Between these two the three signals wait on the calling thread.
void interrupt_hold(sigset_t* saved);
void interrupt_release(const sigset_t* saved);

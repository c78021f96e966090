// Preloaded into a conversion: makes its Nth allocation fail, once or from
// then on, counting only between the open of the source file and the removal
// of the last support file, so that the program's own start and its last words
// stay out of it. Every allocation of the process comes through here, the
// libraries' included.
//   QUORIX_ALLOC_ARM     path whose open starts the count
//   QUORIX_ALLOC_FAIL    the allocation to fail, from 1; unset or 0: none
//   QUORIX_ALLOC_ONCE    set: only that one fails, the later ones succeed
//   QUORIX_ALLOC_REPORT  file that gets the count at the end, then, when
//                        QUORIX_ALLOC_TRACE is set, the library of each caller
//   QUORIX_ALLOC_CRASH   file that gets, when the process crashes while
//                        counting, the functions (function@library) on the
//                        stack where it crashed, innermost first
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <execinfo.h>
#include <signal.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

extern void* __libc_malloc(size_t size);
extern void* __libc_calloc(size_t count, size_t size);
extern void* __libc_realloc(void* pointer, size_t size);
extern void* __libc_memalign(size_t alignment, size_t size);

static const char last_support_file[] = "terminess_normal.ttf";
static atomic_int armed;
static atomic_ulong counted;
static unsigned long fail_at;
static int fail_once;
static int tracing;
static const char* arm_path;
static const char* report_path;
static const char* crash_path;

// The callers of the counted allocations, while tracing.
enum { trace_capacity = 1 << 22 };
static void** trace_callers;

// Set while the library itself works, so that what it allocates is not counted.
static __thread int inside;

__attribute__((constructor)) static void read_settings(void) {
  arm_path = getenv("QUORIX_ALLOC_ARM");
  report_path = getenv("QUORIX_ALLOC_REPORT");
  crash_path = getenv("QUORIX_ALLOC_CRASH");
  const char* at = getenv("QUORIX_ALLOC_FAIL");
  fail_at = at ? strtoul(at, NULL, 10) : 0;
  fail_once = getenv("QUORIX_ALLOC_ONCE") != NULL;
  tracing = getenv("QUORIX_ALLOC_TRACE") != NULL;
  if (tracing) {
    void* map = mmap(NULL, trace_capacity * sizeof(void*), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    trace_callers = map == MAP_FAILED ? NULL : map;
  }
}

// True when this allocation is to fail.
static int counts_as_failed(void* caller) {
  if (!atomic_load(&armed) || inside) return 0;
  const unsigned long number = atomic_fetch_add(&counted, 1) + 1;
  if (trace_callers && number <= trace_capacity) trace_callers[number - 1] = caller;
  if (fail_at == 0 || number < fail_at || (fail_once && number != fail_at)) return 0;
  errno = ENOMEM;
  return 1;
}

void* malloc(size_t size) {
  if (counts_as_failed(__builtin_return_address(0))) return NULL;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (counts_as_failed(__builtin_return_address(0))) return NULL;
  return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size) {
  if (size != 0 && counts_as_failed(__builtin_return_address(0))) return NULL;
  return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size) {
  if (counts_as_failed(__builtin_return_address(0))) return NULL;
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
  if (counts_as_failed(__builtin_return_address(0))) return NULL;
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
  if (counts_as_failed(__builtin_return_address(0))) return ENOMEM;
  void* memory = __libc_memalign(alignment, size);
  if (!memory) return ENOMEM;
  *out = memory;
  return 0;
}

void* valloc(size_t size) {
  if (counts_as_failed(__builtin_return_address(0))) return NULL;
  return __libc_memalign((size_t)sysconf(_SC_PAGESIZE), size);
}

void* pvalloc(size_t size) {
  if (counts_as_failed(__builtin_return_address(0))) return NULL;
  const size_t page = (size_t)sysconf(_SC_PAGESIZE);
  return __libc_memalign(page, (size + page - 1) / page * page);
}

static void write_text(int fd, const char* text) {
  size_t length = strlen(text);
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written <= 0) return;
    text += written;
    length -= (size_t)written;
  }
}

static const char* library_of(void* caller) {
  Dl_info info;
  if (!dladdr(caller, &info) || !info.dli_fname) return "?";
  const char* slash = strrchr(info.dli_fname, '/');
  return slash ? slash + 1 : info.dli_fname;
}

static void write_report(void) {
  if (!report_path) return;
  inside = 1;
  const int fd = open(report_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    char line[600];
    const unsigned long total = atomic_load(&counted);
    snprintf(line, sizeof line, "%lu\n", total);
    write_text(fd, line);
    for (unsigned long i = 0; trace_callers && i < total && i < trace_capacity; ++i) {
      snprintf(line, sizeof line, "%s\n", library_of(trace_callers[i]));
      write_text(fd, line);
    }
    close(fd);
  }
  inside = 0;
}

// ---- Where a crash happened ----

static const int crash_signals[] = {SIGSEGV, SIGBUS};
static struct sigaction crash_previous[2];

static void write_crash_site(void) {
  void* frames[16];
  const int count = backtrace(frames, 16);
  const int fd = open(crash_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  for (int i = 0; i < count; ++i) {
    Dl_info info;
    char line[300];
    if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
    const char* slash = strrchr(info.dli_fname, '/');
    snprintf(line, sizeof line, "%s@%s\n", info.dli_sname ? info.dli_sname : "?", slash ? slash + 1 : info.dli_fname);
    write_text(fd, line);
  }
  close(fd);
}

// Notes the crash, then hands it to whatever handled it before (the program's
// own clean-up), or ends the process by it.
static void on_crash(int signal_number) {
  inside = 1;
  write_crash_site();
  for (int i = 0; i < 2; ++i) {
    if (crash_signals[i] != signal_number) continue;
    sigaction(signal_number, &crash_previous[i], NULL);
    if (crash_previous[i].sa_handler != SIG_DFL && crash_previous[i].sa_handler != SIG_IGN &&
        !(crash_previous[i].sa_flags & SA_SIGINFO)) {
      crash_previous[i].sa_handler(signal_number);
      return;
    }
  }
  raise(signal_number);
}

// Over whatever the program set up before the count began.
static void watch_for_crashes(void) {
  if (!crash_path) return;
  void* warm[1];
  backtrace(warm, 1);  // loads what backtrace needs while memory is there
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_crash;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(crash_signals[i], &action, &crash_previous[i]);
}

typedef int (*open_function)(const char*, int, ...);

static int open_through(const char* name, const char* path, int flags, va_list args) {
  const int was_inside = inside;
  inside = 1;
  open_function next = (open_function)dlsym(RTLD_NEXT, name);
  inside = was_inside;
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  // The report is there from the start of the count, so a run that ends
  // before its end still shows that it got this far.
  if (arm_path && path && strcmp(path, arm_path) == 0 && !atomic_load(&armed)) {
    write_report();
    inside = 1;
    watch_for_crashes();
    inside = was_inside;
    atomic_store(&armed, 1);
  }
  return next(path, flags, mode);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_through("open", path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = open_through("open64", path, flags, args);
  va_end(args);
  return fd;
}

int unlink(const char* path) {
  const int was_inside = inside;
  inside = 1;
  int (*next)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
  inside = was_inside;
  const int result = next(path);
  const char* slash = strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (atomic_load(&armed) && strcmp(name, last_support_file) == 0) {
    atomic_store(&armed, 0);
    write_report();
  }
  return result;
}

// The engine's one diagnostic channel: lines on the standard error stream at or
// above a process-wide minimum level, plus up to 32 sinks.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <ctime>

enum log_level { LOG_LEVEL_TRACE = 0, LOG_LEVEL_DEBUG, LOG_LEVEL_INFO, LOG_LEVEL_WARN, LOG_LEVEL_ERROR, LOG_LEVEL_FATAL };

// One message as a sink sees it. `args` is positioned at the first argument
// after the format and must be used through a va_copy.
struct log_event {
  va_list args;
  const char* format;
  const char* file;
  struct tm* time;
  void* user_data;
  int line;
  int level;
};

typedef void (*log_sink)(log_event* event);
typedef void (*log_lock_hook)(int lock, void* user_data);

void log_message(int level, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void log_set_min_level(int level);
void log_set_silent(bool quiet);
void log_set_lock_hook(log_lock_hook hook, void* user_data);
int log_add_sink(log_sink sink, void* user_data, int level);
int log_add_stream_sink(FILE* stream, int level);
void log_stream_sink(log_event* event);
const char* log_level_name(int level);

// The file name without its directories, as the log shows it.
constexpr const char* log_source_name(const char* path) {
  const char* name = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/') name = p + 1;
  return name;
}

#define LOG_AT(level, ...) log_message((level), log_source_name(__FILE__), __LINE__, __VA_ARGS__)
#define LOG_TRACE(...) LOG_AT(LOG_LEVEL_TRACE, __VA_ARGS__)
#define LOG_DEBUG(...) LOG_AT(LOG_LEVEL_DEBUG, __VA_ARGS__)
#define LOG_INFO(...) LOG_AT(LOG_LEVEL_INFO, __VA_ARGS__)
#define LOG_ERROR(...) LOG_AT(LOG_LEVEL_ERROR, __VA_ARGS__)

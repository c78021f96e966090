#include "logger.h"

namespace {

constexpr int sink_capacity = 32;

struct sink_slot {
  log_sink sink;
  void* user_data;
  int level;
};

// One logger per process; all zero at start, so everything prints until the
// first engine context sets the level.
struct logger_state {
  void* lock_user_data;
  log_lock_hook lock;
  int min_level;
  bool quiet;
  sink_slot sinks[sink_capacity];
};

logger_state logger;

const char* const level_names[] = {"TRACE", "DEBUG", "INFO", "WARN", "ERROR", "FATAL"};

// The time of one message, taken on its first output so that every output of
// the message shows the same one.
struct message_time {
  struct tm local;
  bool taken;
  bool valid;
};

// Fills the event's time (once per message) and its user data.
void log_event_init(log_event* event, message_time* time, void* user_data) {
  if (!time->taken) {
    time->taken = true;
    const time_t now = std::time(nullptr);
    time->valid = localtime_r(&now, &time->local) != nullptr;
    event->time = time->valid ? &time->local : nullptr;
  }
  event->user_data = user_data;
}

// The event's time in `format`; the empty text when there is no time or it does not fit.
void format_time(const log_event* event, const char* format, char* out, size_t capacity) {
  if (!event->time || std::strftime(out, capacity, format, event->time) == 0) out[0] = '\0';
}

// Writes one log line: prefix, message from a fresh copy of the event's arguments, newline.
void log_fprintf(FILE* stream, const char* time_text, log_event* event) {
  std::fprintf(stream, "%s %-5s %s:%d: ", time_text, log_level_name(event->level), event->file, event->line);
  va_list args;
  va_copy(args, event->args);
  std::vfprintf(stream, event->format, args);
  va_end(args);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void log_message(int level, const char* file, int line, const char* format, ...) {
  log_event event{};
  event.format = format;
  event.file = file;
  event.line = line;
  event.level = level;
  message_time time{};

  va_list args;
  va_start(args, format);
  if (logger.lock) logger.lock(1, logger.lock_user_data);

  if (!logger.quiet && level >= logger.min_level) {
    log_event_init(&event, &time, stderr);
    char time_text[16];
    format_time(&event, "%H:%M:%S", time_text, sizeof time_text);
    va_copy(event.args, args);
    log_fprintf(stderr, time_text, &event);
    va_end(event.args);
  }

  for (int i = 0; i < sink_capacity && logger.sinks[i].sink; ++i) {
    const sink_slot& slot = logger.sinks[i];
    if (level < slot.level) continue;
    log_event_init(&event, &time, slot.user_data);
    va_copy(event.args, args);
    slot.sink(&event);
    va_end(event.args);
  }

  if (logger.lock) logger.lock(0, logger.lock_user_data);
  va_end(args);
}

void log_set_min_level(int level) { logger.min_level = level; }

void log_set_silent(bool quiet) { logger.quiet = quiet; }

void log_set_lock_hook(log_lock_hook hook, void* user_data) {
  logger.lock = hook;
  logger.lock_user_data = user_data;
}

int log_add_sink(log_sink sink, void* user_data, int level) {
  if (!sink) return -1;
  for (sink_slot& slot : logger.sinks) {
    if (slot.sink) continue;
    slot = sink_slot{sink, user_data, level};
    return 0;
  }
  return -1;
}

int log_add_stream_sink(FILE* stream, int level) { return log_add_sink(log_stream_sink, stream, level); }

void log_stream_sink(log_event* event) {
  char time_text[64];
  format_time(event, "%Y-%m-%d %H:%M:%S", time_text, sizeof time_text);
  log_fprintf(static_cast<FILE*>(event->user_data), time_text, event);
}

const char* log_level_name(int level) {
  if (level < LOG_LEVEL_TRACE || level > LOG_LEVEL_FATAL) return "";
  return level_names[level];
}

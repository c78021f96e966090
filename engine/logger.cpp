// Placeholder until the logger lands.
#include "logger.h"
void log_message(int, const char*, int, const char*, ...) {}
void log_set_min_level(int) {}
void log_set_silent(bool) {}
void log_set_lock_hook(log_lock_hook, void*) {}
int log_add_sink(log_sink, void*, int) { return -1; }
int log_add_stream_sink(FILE*, int) { return -1; }
void log_stream_sink(log_event*) {}
const char* log_level_name(int) { return ""; }

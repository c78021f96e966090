// The report engine's interface: one conversion of a measurement file into a
// PDF and/or TXT report. Every call but engine_create takes the context first;
// setters and engine_run return 0 on success and -1 on a refused argument or a
// failed run. Runs in one process must not overlap: the log level, the CRC
// table, the process's current directory and, while a run holds its support
// files, the dispositions of SIGINT, SIGTERM and SIGHUP are shared by all
// contexts. Such a signal at its default action removes the files the run
// wrote, then ends the process by the signal, on whichever thread it came; one
// that the caller ignores or handles when the run starts stays the caller's.
// A library that calls exit or crashes during a run takes the files along too.
// Runs in several processes on one support directory take turns through a lock
// on it.
#pragma once

#include <cstdint>

struct rbf_context;

typedef void (*engine_callback)(void);

// Creates a context whose support files go to support_dir. Sets the process-wide
// log level to 6 (silent). Null only when memory is exhausted; logs nothing.
// A directory of any length is taken whole; one whose support file paths do not
// fit into 259 bytes fails the run in "preinit" with a logged error.
rbf_context* engine_create(const char* support_dir);
void engine_destroy(rbf_context* context);

// Paths of 260 bytes or more are refused (-1, logged) and the old value stays.
int engine_set_source(rbf_context* context, const char* path);
int engine_set_pdf_output(rbf_context* context, const char* path);
int engine_set_txt_output(rbf_context* context, const char* path);

// 0 English, 1 Russian; other values are refused.
int engine_set_language(rbf_context* context, int language);

// Null callbacks are refused.
int engine_set_progress_callback(rbf_context* context, engine_callback callback);
int engine_set_finish_callback(rbf_context* context, engine_callback callback);

// Sets the process-wide minimum log level and switches this context's callbacks off.
int engine_set_log_level(rbf_context* context, int level);

// Writes 1, 0, 1.
int engine_get_version(rbf_context* context, uint32_t version[3]);

// Runs the conversion to its end; -1 if any step failed.
int engine_run(rbf_context* context);

// Whole reads and writes on a file descriptor, across short counts and
// interrupted calls.
#pragma once

#include <cstddef>

// Reads up to `length` bytes; the number read, less at the end of the file or
// on an error.
size_t read_fully(int fd, void* out, size_t length);

// Writes all `length` bytes; false, with errno set, when a write fails.
bool write_fully(int fd, const void* bytes, size_t length);

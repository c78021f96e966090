// Whole reads and writes on a file descriptor, across short counts and
// interrupted calls, and the opening of a report file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

// Device and inode of a file, to tell whether two paths name the same file.
struct file_identity {
  dev_t device;
  ino_t inode;
  bool known;
};

file_identity identity_of(const struct stat& status);
// True when `status` is of the file that `identity` names.
bool same_file(const file_identity& identity, const struct stat& status);

// Reads up to `length` bytes; the number read, less at the end of the file or
// on an error.
size_t read_fully(int fd, void* out, size_t length);

// Writes all `length` bytes; false, with errno set, when a write fails.
bool write_fully(int fd, const void* bytes, size_t length);

// Opens a report file for writing as fopen's "w" does (created 0666, emptied),
// close-on-exec; -1 with errno set when it cannot. A FIFO that nobody reads
// fails at once (ENXIO) instead of holding the run; writes then block as usual.
int open_for_writing(const char* path);

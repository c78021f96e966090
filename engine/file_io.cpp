#include "file_io.h"

#include <unistd.h>

#include <cerrno>

size_t read_fully(int fd, void* out, size_t length) {
  char* at = static_cast<char*>(out);
  size_t done = 0;
  while (done < length) {
    const ssize_t count = read(fd, at + done, length - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    done += size_t(count);
  }
  return done;
}

bool write_fully(int fd, const void* bytes, size_t length) {
  const char* at = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < length) {
    const ssize_t count = write(fd, at + done, length - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      if (count == 0) errno = EIO;  // no progress and no reason given
      return false;
    }
    done += size_t(count);
  }
  return true;
}

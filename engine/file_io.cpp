/*
 * Whole-count reads and writes on a descriptor and the opening of report files. The read and write
 * loops retry interrupted calls and carry on after short counts. Open sets O_NONBLOCK only for the
 * open itself.
 */
#include "file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

file_identity identity_of(const struct stat& status) { return file_identity{status.st_dev, status.st_ino, true}; }

bool same_file(const file_identity& identity, const struct stat& status) {
  return identity.known && identity.device == status.st_dev && identity.inode == status.st_ino;
}

size_t read_fully(int fd, void* out, size_t length) {
  char* at = static_cast<char*>(out);
  size_t done = 0;
  while (done < length) {
    const ssize_t count = read(fd, at + done, length - done);
    // EINTR means no data moved, so the call is retried.
    if (count < 0 && errno == EINTR) continue;
    // Zero is end of file and any other error ends the read; the caller sees the shortfall in the
    // returned count.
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

int open_for_writing(const char* path) {
  // O_NONBLOCK makes opening a FIFO with no reader fail at once with ENXIO instead of waiting.
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  // Only the open must not wait: a short write to a slow reader would cut the report.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // close can change errno, so the fcntl error is saved and put back for the caller.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

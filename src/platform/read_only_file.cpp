/*
 * Opens a regular file and reads spans from it by position, reporting failures as result codes. An
 * open first closes what the record held, so a failed one leaves it closed, with handle -1 and
 * size 0.
 */
#include "platform/read_only_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/run_error_code.h"

int ReadOnlyOpen(ReadOnlyFile& file, const std::string& name) {
  ReadOnlyClose(file);
  const int handle = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return errno;
  struct stat status{};
  if (fstat(handle, &status) != 0) {
    // Kept first, as close may overwrite errno.
    const int result = errno;
    close(handle);
    return result;
  }
  // A folder or a device has no lumps to read.
  if (!S_ISREG(status.st_mode)) {
    close(handle);
    return EINVAL;
  }
  file.handle = handle;
  file.sizeBytes = status.st_size;
  return 0;
}

int ReadOnlyReadAt(const ReadOnlyFile& file, int64_t position, uint8_t* bytes, int64_t count) {
  if (file.handle < 0) return EBADF;
  if (position < 0 || count < 0) return EINVAL;
  int64_t got = 0;
  while (got < count) {
    // A read may bring only part of the span, so each pass asks for the rest; 0 before count is
    // reached means the file ended.
    const ssize_t moved = pread(file.handle, bytes + got, static_cast<size_t>(count - got), position + got);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return errno;
    if (moved == 0) return kShortReadResult;
    got += moved;
  }
  return 0;
}

void ReadOnlyClose(ReadOnlyFile& file) {
  if (file.handle >= 0) close(file.handle);
  file.handle = -1;
  file.sizeBytes = 0;
}

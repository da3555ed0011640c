/*
 * Reads and writes a regular file a byte at a time through one window of it held in memory.
 * Reading outside the window loads another part; written bytes stay in the window as a dirty range
 * until FileFlush puts them on disk. Functions that go round the window, to read or write directly
 * or to truncate, flush first so that earlier writes are in the file. A write that breaks off
 * halfway is undone from a copy of the old bytes. The byte reader negates its error codes to tell
 * them from a byte.
 */
#include "platform/binfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/signals.h"
#include "platform/system_calls.h"

namespace {
// The largest window holds a whole THINGS lump of 52,000 records, so a pass
// over one of any common level reads it in one system call.
constexpr int64_t kMaxWindowBytes = 512 * 1024;
constexpr int64_t kMinWindowBytes = 4096;

// A full disk, a file too large and a spent quota count as a short write. So does an errno of 0,
// which would otherwise read as success.
int WriteFailureCode(int error) {
  if (error == ENOSPC || error == EFBIG || error == EDQUOT) return kShortWriteResult;
  return error == 0 ? kShortWriteResult : error;
}

// Writes all bytes or reports how many went out.
int WriteAll(int handle, const uint8_t* bytes, size_t count, off_t offset, size_t& written) {
  // Kept right on failure too, since FileFlush and FileWriteBlock undo no more than this many
  // bytes.
  written = 0;
  while (written < count) {
    const int64_t moved =
        CurrentSystemCalls().write(handle, bytes + written, count - written, offset + static_cast<off_t>(written));
    if (moved < 0) {
      if (errno == EINTR) continue;
      return WriteFailureCode(errno);
    }
    if (moved == 0) return kShortWriteResult;
    written += static_cast<size_t>(moved);
  }
  return 0;
}

// Counts the window's bytes below position INT32_MAX, the last a position can hold: 100 bytes
// starting at INT32_MAX - 10 give 10. It must run after a change to the handle, bufferStart or
// bufferLength, or the count goes stale.
void NoteWindowChanged(BinaryFile& file) {
  const int64_t belowHighest = int64_t{INT32_MAX} - file.bufferStart;
  file.fastReadBytes = file.handle < 0 ? 0 : std::max<int64_t>(0, std::min(file.bufferLength, belowHighest));
}

// Replaces the window, so the caller must have flushed it. The size is what remains of the pass
// set by FileSeek: for a pass of 20,000 bytes from 1,000, start 1,000 asks for 20,000 bytes, while
// start 17,000 has 4,000 left and asks for the minimum of 4,096.
int LoadWindow(BinaryFile& file, int64_t start) {
  const int64_t windowBytes = std::clamp(file.passStart + file.passBytes - start, kMinWindowBytes, kMaxWindowBytes);
  // Not cleared: only bytes read from the file are ever read from it.
  if (file.bufferCapacity < windowBytes) {
    file.buffer.reset(new uint8_t[static_cast<size_t>(windowBytes)]);
    file.bufferCapacity = windowBytes;
  }
  ssize_t got;
  do {
    got = pread(file.handle, file.buffer.get(), static_cast<size_t>(windowBytes), start);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    file.bufferLength = 0;
    file.windowEndsFile = false;
    NoteWindowChanged(file);
    return errno;
  }
  file.bufferStart = start;
  file.bufferLength = got;
  // Fewer bytes than asked for is taken as the end of the file; FileWriteByte can then append
  // without reading again.
  file.windowEndsFile = got < windowBytes;
  NoteWindowChanged(file);
  return 0;
}

bool InWindow(const BinaryFile& file, int64_t at) {
  return at >= file.bufferStart && at < file.bufferStart + file.bufferLength;
}
}  // namespace

namespace {
int OpenRegularFile(BinaryFile& file, const std::string& name, int mode) {
  // Not blocking: a read-only open of a named pipe would wait for a writer.
  int handle = open(name.c_str(), mode | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) return errno;
  struct stat info {};
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(handle);
    return EISDIR;
  }
  if (const int flags = fcntl(handle, F_GETFL); flags < 0 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close(handle);
    return error;
  }
  // Reached only when nothing failed, so a failed open leaves the caller's file as it was.
  file = BinaryFile{};
  file.handle = handle;
  file.name = name;
  file.device = info.st_dev;
  file.inode = info.st_ino;
  return 0;
}
}  // namespace

int FileOpenReadWrite(BinaryFile& file, const std::string& name) { return OpenRegularFile(file, name, O_RDWR); }
int FileOpenReadOnly(BinaryFile& file, const std::string& name) { return OpenRegularFile(file, name, O_RDONLY); }

int FileSeek(BinaryFile& file, int32_t position, int32_t passBytes) {
  if (file.handle < 0) return EBADF;
  if (position < 0) return EINVAL;
  // An unwritten range keeps its window, from which FileFlush must still take the bytes. Otherwise
  // the window is dropped, and the next read fetches the file's present content.
  if (file.dirtyStart == file.dirtyEnd) {
    file.bufferLength = 0;
    file.windowEndsFile = false;
    NoteWindowChanged(file);
  }
  file.position = position;
  file.passStart = position;
  file.passBytes = std::max(passBytes, 0);
  return 0;
}

int32_t FileReadByteOutsideWindow(BinaryFile& file) {
  if (file.handle < 0) return -EBADF;
  if (!InWindow(file, file.position)) {
    if (int result = FileFlush(file); result != 0) return -result;
    if (int result = LoadWindow(file, file.position); result != 0) return -result;
    if (file.bufferLength == 0) return -kShortReadResult;
  }
  if (file.position == INT32_MAX) return -kShortReadResult;
  const uint8_t value = file.buffer[static_cast<size_t>(file.position - file.bufferStart)];
  ++file.position;
  return value;
}

int FileWriteByte(BinaryFile& file, uint8_t value) {
  if (file.handle < 0) return EBADF;
  // Writes land in the window; a byte outside it first brings its part of the file in,
  // unless it extends a window that ends the file.
  const bool extendsWindow = file.windowEndsFile && file.position == file.bufferStart + file.bufferLength &&
                             file.bufferLength < file.bufferCapacity;
  if (!InWindow(file, file.position) && !extendsWindow) {
    if (int result = FileFlush(file); result != 0) return result;
    if (int result = LoadWindow(file, file.position); result != 0) return result;
    // At or past the end: the byte extends the file.
    if (file.bufferLength == 0) {
      file.bufferStart = file.position;
      file.windowEndsFile = true;
    }
  }
  int64_t at = file.position - file.bufferStart;
  if (at == file.bufferCapacity) {
    if (int result = FileFlush(file); result != 0) return result;
    file.bufferStart = file.position;
    file.bufferLength = 0;
    at = 0;
  }
  // The first write into a clean window keeps what the file holds, for the undo of a torn write.
  if (file.dirtyStart == file.dirtyEnd) file.original.assign(file.buffer.get(), file.buffer.get() + file.bufferLength);
  // Grown after original was copied, so the copy's size still tells how much of the window the
  // file held.
  if (at == file.bufferLength) ++file.bufferLength;
  file.buffer[static_cast<size_t>(at)] = value;
  int64_t absolute = file.position;
  if (file.dirtyStart == file.dirtyEnd) {
    file.dirtyStart = absolute;
    file.dirtyEnd = absolute + 1;
  } else {
    // One range covers separate writes: bytes at 100 and 200 give 100 to 201, and the flush sends
    // those 101 bytes, unchanged ones included.
    file.dirtyStart = std::min(file.dirtyStart, absolute);
    file.dirtyEnd = std::max(file.dirtyEnd, absolute + 1);
  }
  NoteWindowChanged(file);
  if (file.position == INT32_MAX) return kShortWriteResult;
  ++file.position;
  return 0;
}

int FilePosition(const BinaryFile& file, int32_t& position) {
  if (file.handle < 0) return EBADF;
  position = file.position;
  return 0;
}

int FileFlush(BinaryFile& file) {
  if (file.handle < 0) return EBADF;
  if (file.dirtyStart == file.dirtyEnd) return 0;
  const size_t from = static_cast<size_t>(file.dirtyStart - file.bufferStart);
  const size_t count = static_cast<size_t>(file.dirtyEnd - file.dirtyStart);
  // Cleared before the write, so a write that fails is not tried again: its bytes are given up
  // with the window.
  file.dirtyStart = file.dirtyEnd = 0;
  // No signal may end the process between a torn write and its undo.
  const FatalSignalsHeld held;
  size_t written = 0;
  int result = WriteAll(file.handle, file.buffer.get() + from, count, file.bufferStart + static_cast<off_t>(from), written);
  if (result != 0) {
    // Put back what a torn write changed, so the file is never a mix of old and new.
    size_t known = std::min(written, file.original.size() > from ? file.original.size() - from : 0);
    size_t undone = 0;
    // Only what the file held before can be put back: with 10 original bytes, from at 6 and 8
    // bytes written, known is 4.
    if (known > 0) {
      WriteAll(file.handle, file.original.data() + from, known, file.bufferStart + static_cast<off_t>(from), undone);
    }
    file.bufferLength = 0;  // the window no longer mirrors the file
    file.windowEndsFile = false;
    NoteWindowChanged(file);
    return result;
  }
  // EINVAL means that the file does not support syncing, which is let pass.
  if (fdatasync(file.handle) != 0 && errno != EINVAL) {
    return errno;
  }
  return 0;
}

// Writes round the window and leaves file.position alone. The window is emptied because its bytes
// may be older than the block.
int FileWriteBlock(BinaryFile& file, int64_t position, const uint8_t* bytes, int32_t count) {
  if (file.handle < 0) return EBADF;
  if (position < 0 || count < 0 || position + count > INT32_MAX) return EINVAL;
  if (int result = FileFlush(file); result != 0) return result;
  file.bufferLength = 0;
  file.windowEndsFile = false;
  NoteWindowChanged(file);
  // What the file holds there now, for the undo of a torn write.
  std::vector<uint8_t> original(static_cast<size_t>(count));
  int32_t known = 0;
  // Comes up short at the end of the file: for 100 bytes over the file's last 30, known is 30, and
  // no more than those are restored.
  if (int result = FileReadAt(file, position, original.data(), count, known); result != 0) return result;
  const FatalSignalsHeld held;
  size_t written = 0;
  if (int result = WriteAll(file.handle, bytes, static_cast<size_t>(count), static_cast<off_t>(position), written);
      result != 0) {
    size_t undone = 0;
    const size_t back = std::min(written, static_cast<size_t>(known));
    if (back > 0) WriteAll(file.handle, original.data(), back, static_cast<off_t>(position), undone);
    return result;
  }
  if (fdatasync(file.handle) != 0 && errno != EINVAL) return errno;
  return 0;
}

int FileClose(BinaryFile& file) {
  if (file.handle < 0) return EBADF;
  int result = FileFlush(file);
  if (close(file.handle) != 0 && result == 0) result = errno;
  file.handle = -1;
  NoteWindowChanged(file);
  return result;
}

int FileReadAt(BinaryFile& file, int64_t position, uint8_t* bytes, int32_t count, int32_t& got) {
  got = 0;
  if (file.handle < 0) return EBADF;
  if (position < 0 || count < 0) return EINVAL;
  if (int result = FileFlush(file); result != 0) return result;
  while (got < count) {
    const ssize_t moved = pread(file.handle, bytes + got, static_cast<size_t>(count - got), position + got);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return errno;
    if (moved == 0) break;
    got += static_cast<int32_t>(moved);
  }
  return 0;
}

int FileNextData(BinaryFile& file, int64_t position, int64_t& dataAt) {
  dataAt = position;
  if (file.handle < 0) return EBADF;
  if (int result = FileFlush(file); result != 0) return result;
  const off_t found = lseek(file.handle, static_cast<off_t>(position), SEEK_DATA);
  if (found >= 0) {
    dataAt = std::max<int64_t>(found, position);
    return 0;
  }
  if (errno != ENXIO) return 0;  // a file system that cannot tell: all of it may be data
  int64_t size = 0;
  if (int result = FileSize(file, size); result != 0) return result;
  // No data follows, so the answer is the end of the file, or position when that lies beyond it:
  // in a file of 1,000 bytes, 1,500 stays 1,500.
  dataAt = std::max(size, position);
  return 0;
}

int FileSize(BinaryFile& file, int64_t& bytes) {
  if (file.handle < 0) return EBADF;
  struct stat info {};
  if (fstat(file.handle, &info) != 0) return errno;
  // Bytes appended but not flushed count: 1,000 on disk and a dirty range ending at 1,010 give
  // 1,010.
  bytes = std::max<int64_t>(info.st_size, file.dirtyStart == file.dirtyEnd ? 0 : file.dirtyEnd);
  return 0;
}

int FileTruncate(BinaryFile& file, int32_t lengthBytes) {
  if (file.handle < 0) return EBADF;
  if (lengthBytes < 0) return EINVAL;
  // Flushed first, or a later flush could write past the new end and lengthen the file again.
  if (int result = FileFlush(file); result != 0) return result;
  file.bufferLength = 0;
  file.windowEndsFile = false;
  NoteWindowChanged(file);
  const FatalSignalsHeld held;
  if (ftruncate(file.handle, lengthBytes) != 0) return errno;
  if (fdatasync(file.handle) != 0 && errno != EINVAL) return errno;
  return 0;
}

bool FileStillNamed(const BinaryFile& file) {
  if (file.handle < 0) return false;
  struct stat info {};
  if (stat(file.name.c_str(), &info) != 0) return false;
  // An inode number is unique only within its device, so both must match. They differ when another
  // file has taken the name.
  return info.st_dev == file.device && info.st_ino == file.inode;
}

std::string FindFileName(const std::string& name) {
  if (access(name.c_str(), F_OK) == 0) return name;
  std::string found = FindFileIn(".", name);
  // Takes off the "./" that FindFileIn puts in front.
  return found.empty() ? name : found.substr(2);
}

// An exact match wins over one that differs in case. Of several such names the first that readdir
// gives is taken, in an order no rule fixes; a folder that cannot be opened counts as holding
// nothing.
std::string FindFileIn(const std::string& folder, const std::string& name) {
  const std::string exact = folder + "/" + name;
  if (access(exact.c_str(), F_OK) == 0) return exact;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr) return "";
  std::string found;
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = folder + "/" + entry->d_name;
      break;
    }
  }
  closedir(listing);
  return found;
}

#include "platform/state_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/signals.h"
#include "platform/system_calls.h"

namespace {
std::string AbsoluteEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

int SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const int handle = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return errno;
  const int result = fsync(handle) == 0 || errno == EINVAL ? 0 : errno;
  close(handle);
  return result;
}

// Writes all bytes at offset through the system-call table, so tests can make it fail.
int WriteAllAt(int handle, const char* bytes, size_t count, int64_t offset) {
  size_t written = 0;
  while (written < count) {
    const int64_t moved = CurrentSystemCalls().stateWrite(handle, reinterpret_cast<const uint8_t*>(bytes) + written,
                                                     count - written, offset + static_cast<int64_t>(written));
    if (moved < 0) {
      if (errno == EINTR) continue;
      return errno == 0 ? EIO : errno;
    }
    if (moved == 0) return ENOSPC;
    written += static_cast<size_t>(moved);
  }
  return 0;
}
}  // namespace

std::string StateFolder(const std::string& program) {
  std::string base = AbsoluteEnvironment("XDG_STATE_HOME");
  if (base.empty()) {
    const std::string home = AbsoluteEnvironment("HOME");
    if (home.empty()) return {};
    base = home + "/.local/state";
  }
  return base + "/" + program;
}

int MakeStateFolder(const std::string& folder) {
  if (folder.empty() || folder[0] != '/') return EINVAL;
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    const std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return errno;
  return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

std::string ResolvedPathOf(const BinaryFile& file) {
  if (file.handle < 0) return {};
  const std::string link = "/proc/self/fd/" + std::to_string(file.handle);
  char resolved[PATH_MAX];
  if (realpath(link.c_str(), resolved) == nullptr) return {};
  struct stat byPath {}, open {};
  // The path must still name the open file (not one put in its place, nor "x (deleted)").
  if (stat(resolved, &byPath) != 0 || fstat(file.handle, &open) != 0) return {};
  if (byPath.st_dev != open.st_dev || byPath.st_ino != open.st_ino) return {};
  return resolved;
}

int ReadStateFile(const std::string& path, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  const int handle = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return errno;
  struct stat info {};
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(handle);
    return EINVAL;
  }
  char chunk[65536];
  int result = 0;
  while (bytes.size() < maxBytes) {
    const ssize_t got = read(handle, chunk, std::min(sizeof chunk, maxBytes - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) result = errno;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  close(handle);
  return result;
}

int ReplaceStateFile(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".new";
  unlink(temporary.c_str());
  const int handle = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (handle < 0) return errno;
  int result = WriteAllAt(handle, bytes.data(), bytes.size(), 0);
  if (result == 0 && fdatasync(handle) != 0 && errno != EINVAL) result = errno;
  if (close(handle) != 0 && result == 0) result = errno;
  if (result == 0 && rename(temporary.c_str(), path.c_str()) != 0) result = errno;
  if (result != 0) {
    unlink(temporary.c_str());
    return result;
  }
  return SyncFolderOf(path);
}

int AppendFileOpen(AppendFile& file, const std::string& path) {
  const int handle = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return errno;
  struct stat info {};
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(handle);
    return EINVAL;
  }
  file.handle = handle;
  file.length = info.st_size;
  return 0;
}

int AppendFileWrite(AppendFile& file, const std::string& bytes) {
  if (file.handle < 0) return EBADF;
  // As with the game file: no ending signal between a torn append and its cut.
  const FatalSignalsHeld held;
  int result = WriteAllAt(file.handle, bytes.data(), bytes.size(), file.length);
  if (result == 0 && fdatasync(file.handle) != 0 && errno != EINVAL) result = errno;
  if (result != 0) {
    // A torn block would hide every block added after it from the reader.
    if (ftruncate(file.handle, static_cast<off_t>(file.length)) != 0) {
      close(file.handle);
      file.handle = -1;
    }
    return result;
  }
  file.length += static_cast<int64_t>(bytes.size());
  return 0;
}

int AppendFileClose(AppendFile& file) {
  if (file.handle < 0) return 0;
  const int result = close(file.handle) == 0 ? 0 : errno;
  file.handle = -1;
  return result;
}

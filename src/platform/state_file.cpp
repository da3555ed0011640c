/*
 * Keeps the program's own files in one private folder that is checked when opened and whose files
 * are then reached through its handle. StateFolder picks the path, OpenStateFolder creates and
 * vets it, and reads, replacements and appends go through OpenIn relative to the stored handle.
 * OpenIn reports failure as a negative errno, which its callers turn positive again. Reading and
 * writing take no lock themselves, so callers that share the folder hold LockStateFolder around
 * them.
 */
#include "platform/state_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/environment.h"
#include "platform/signals.h"
#include "platform/system_calls.h"

namespace {
// A value without a leading slash, the empty one included, comes back empty, so callers need only
// one test.
std::string AbsoluteEnvironment(const char* name) {
  std::string value = EnvironmentValue(name);
  if (!value.starts_with("/")) return {};
  return value;
}

// Writes all bytes at offset through the system-call table, so tests can make it fail.
int WriteAllAt(int handle, const char* bytes, size_t count, int64_t offset) {
  size_t written = 0;
  while (written < count) {
    // A call may move fewer bytes than asked, so each turn resumes where the last ended: with 10
    // bytes for offset 100 and 4 moved, the next call gets 6 bytes for offset 104.
    const int64_t moved = CurrentSystemCalls().stateWrite(handle, reinterpret_cast<const uint8_t*>(bytes) + written,
                                                          count - written, offset + static_cast<int64_t>(written));
    if (moved < 0) {
      if (errno == EINTR) continue;
      // A failure that left errno at 0 would otherwise be returned as success.
      return errno == 0 ? EIO : errno;
    }
    // Without this a call that keeps moving nothing would loop forever.
    if (moved == 0) return ENOSPC;
    written += static_cast<size_t>(moved);
  }
  return 0;
}

// EINVAL means the handle's file cannot be synced at all, which counts as success.
int SyncData(int handle) { return fdatasync(handle) == 0 || errno == EINVAL ? 0 : errno; }

// A regular file of the folder, opened without following a symlink.
int OpenIn(const StateFolderRecord& folder, const std::string& name, int flags) {
  if (folder.handle < 0) return -EBADF;
  const int handle = openat(folder.handle, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (handle < 0) return -errno;
  struct stat info {};
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(handle);
    return -EINVAL;
  }
  return handle;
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

std::string OpenStateFolder(StateFolderRecord& folder, const std::string& path) {
  CloseStateFolder(folder);
  if (path.empty() || path[0] != '/') return std::strerror(EINVAL);
  for (size_t at = 1; at <= path.size(); ++at) {
    // Acts only at a slash or at the end, so "/home/u/x" tries "/home", "/home/u" and "/home/u/x"
    // in turn; parts that exist already are accepted through EEXIST.
    if (at < path.size() && path[at] != '/') continue;
    const std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return std::strerror(errno);
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (S_ISLNK(info.st_mode)) return "a symbolic link, not used";
  const int handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return std::strerror(errno);
  // What was opened is checked, not what the name gave a moment before.
  std::string problem;
  if (fstat(handle, &info) != 0) {
    problem = std::strerror(errno);
  } else if (!S_ISDIR(info.st_mode)) {
    problem = std::strerror(ENOTDIR);
  } else if (info.st_uid != geteuid()) {
    problem = "owned by another user, not used";
  } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    problem = "other users may write it, not used";
  }
  if (!problem.empty()) {
    close(handle);
    return problem;
  }
  // Stored only after every check has passed, so a refused folder leaves the record closed.
  folder.handle = handle;
  return {};
}

void CloseStateFolder(StateFolderRecord& folder) {
  if (folder.handle >= 0) close(folder.handle);
  // Clears lockDepth along with the handle; a depth left over would make the next LockStateFolder
  // count up without taking the lock.
  folder = StateFolderRecord{};
}

bool StateFolderHolds(const StateFolderRecord& folder, const std::string& filePath) {
  const size_t slash = filePath.rfind('/');
  if (folder.handle < 0 || slash == std::string::npos) return false;
  // For a file directly under the root, such as "/a", the text before the slash is empty, so the
  // root is named outright.
  const std::string parent = slash == 0 ? "/" : filePath.substr(0, slash);
  struct stat open {}, named {};
  if (fstat(folder.handle, &open) != 0 || stat(parent.c_str(), &named) != 0) return false;
  // Device and inode are compared rather than paths, so a parent reached through a symlink still
  // matches.
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

int LockStateFolder(StateFolderRecord& folder) {
  if (folder.handle < 0) return EBADF;
  // Only the first hold calls flock; later ones just count, and each needs its own
  // UnlockStateFolder.
  if (folder.lockDepth > 0) {
    ++folder.lockDepth;
    return 0;
  }
  // Blocks until the other holder lets go; a signal that interrupts the wait only restarts it.
  while (flock(folder.handle, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  folder.lockDepth = 1;
  return 0;
}

void UnlockStateFolder(StateFolderRecord& folder) {
  // An unlock without a hold does nothing, and going from 2 to 1 keeps the lock; only reaching 0
  // releases it.
  if (folder.lockDepth == 0 || --folder.lockDepth > 0) return;
  if (folder.handle >= 0) flock(folder.handle, LOCK_UN);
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

StateFileStamp StampOfStateFile(const StateFolderRecord& folder, const std::string& name) {
  StateFileStamp stamp;
  struct stat info {};
  // Any failure returns the default stamp, so a missing file and an unreadable folder compare
  // equal.
  if (folder.handle < 0 || fstatat(folder.handle, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return stamp;
  stamp.exists = true;
  stamp.device = info.st_dev;
  stamp.inode = info.st_ino;
  stamp.sizeBytes = info.st_size;
  // Seconds and nanoseconds joined in one number: 5 s and 20 ns give 5000000020.
  stamp.changedNs = int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
  return stamp;
}

int ReadStateFile(const StateFolderRecord& folder, const std::string& name, size_t maxBytes, std::string& bytes) {
  bytes.clear();
  const int handle = OpenIn(folder, name, O_RDONLY);
  if (handle < 0) return -handle;
  char chunk[65536];
  int result = 0;
  while (bytes.size() < maxBytes) {
    // Never asks beyond the limit: with maxBytes 100000 and full reads, the requests are 65536 and
    // then 34464. A longer file is cut there and still returns 0.
    const ssize_t got = read(handle, chunk, std::min(sizeof chunk, maxBytes - bytes.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) result = errno;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<size_t>(got));
  }
  close(handle);
  return result;
}

int ReplaceStateFile(const StateFolderRecord& folder, const std::string& name, const std::string& bytes) {
  if (folder.handle < 0) return EBADF;
  const std::string temporary = name + ".new";
  // Clears what an interrupted replacement may have left, since O_EXCL below refuses an existing
  // name.
  unlinkat(folder.handle, temporary.c_str(), 0);
  const int handle = OpenIn(folder, temporary, O_WRONLY | O_CREAT | O_EXCL);
  if (handle < 0) return -handle;
  int result = WriteAllAt(handle, bytes.data(), bytes.size(), 0);
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (result == 0) result = SyncData(handle);
  if (close(handle) != 0 && result == 0) result = errno;
  if (result == 0 && renameat(folder.handle, temporary.c_str(), folder.handle, name.c_str()) != 0) result = errno;
  if (result != 0) {
    unlinkat(folder.handle, temporary.c_str(), 0);
    return result;
  }
  // Syncing the folder makes the rename itself durable. An error here is returned although the new
  // file is already in place.
  return fsync(folder.handle) == 0 || errno == EINVAL ? 0 : errno;
}

int AppendStateFile(const StateFolderRecord& folder, const std::string& name, const std::string& bytes) {
  // Without O_CREAT a missing file gives ENOENT, so the journal must have been created before.
  const int handle = OpenIn(folder, name, O_WRONLY);
  if (handle < 0) return -handle;
  struct stat info {};
  int result = fstat(handle, &info) == 0 ? 0 : errno;
  if (result == 0) {
    // As with the game file: no ending signal between a torn append and its cut.
    const FatalSignalsHeld held;
    // The offset is the size read above, so two unlocked appenders could pick the same one and
    // overwrite each other.
    result = WriteAllAt(handle, bytes.data(), bytes.size(), info.st_size);
    if (result == 0) result = SyncData(handle);
    // A torn block would hide every block added after it from the reader until
    // the next reader rewrites the journal; a failed cut is left to that rewrite.
    if (result != 0) {
      const int cut = ftruncate(handle, info.st_size);
      static_cast<void>(cut);
    }
  }
  if (close(handle) != 0 && result == 0) result = errno;
  return result;
}

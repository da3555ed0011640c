// The program's own state files, kept apart from the user's data: the folder
// they live in, opened once and trusted only when it is the user's own, and the
// files in it, each change on disk before the call returns. Result codes: 0
// success, otherwise the system's errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/binfile.h"

// $XDG_STATE_HOME/<program>, else $HOME/.local/state/<program>; a relative
// XDG_STATE_HOME is ignored, as the base directory rules ask. Empty when
// neither gives an absolute folder.
std::string StateFolder(const std::string& program);

// An open state folder: every file of it is reached through the handle, so a
// folder swapped for another after the checks is never written.
struct StateFolderRecord {
  int handle = -1;
  int lockDepth = 0;
};
// Creates the folder and those above it that are missing (mode 0700 for new
// ones) and opens it. Empty when it can be used, else why not: it is a symbolic
// link, not the user's own, or others may write it (it could be made to hold
// anything), or the system's own reason.
std::string OpenStateFolder(StateFolderRecord& folder, const std::string& path);
void CloseStateFolder(StateFolderRecord& folder);
// Whether the open folder is the one that holds the file at this path.
bool StateFolderHolds(const StateFolderRecord& folder, const std::string& filePath);
// One lock for the folder, shared by every instance of the program; nested
// holds in one process take it once.
int LockStateFolder(StateFolderRecord& folder);
void UnlockStateFolder(StateFolderRecord& folder);

// The absolute path of the open file with every symlink resolved; empty when
// the system cannot tell (the file was removed meanwhile, for one).
std::string ResolvedPathOf(const BinaryFile& file);

// What tells one state of a file from another without reading it: a write, an
// append or a replacement of the file changes it.
struct StateFileStamp {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  int64_t sizeBytes = 0;
  int64_t changedNs = 0;  // the inode's change time
  bool operator==(const StateFileStamp&) const = default;
};
// The file's stamp now; not exists when there is none or it cannot be looked at.
StateFileStamp StampOfStateFile(const StateFolderRecord& folder, const std::string& name);

// Reads the whole file, at most maxBytes of it; ENOENT when there is none.
int ReadStateFile(const StateFolderRecord& folder, const std::string& name, size_t maxBytes, std::string& bytes);
// Puts a complete new file in place of the old one (a temporary file beside
// it, synced, then renamed), so a crash leaves one or the other.
int ReplaceStateFile(const StateFolderRecord& folder, const std::string& name, const std::string& bytes);
// Adds the bytes at the end of an existing file and hands them to the disk;
// never follows a symlink. A failed append leaves the file as it was (cut back
// to its old length). Appends of several instances are kept apart by the lock.
int AppendStateFile(const StateFolderRecord& folder, const std::string& name, const std::string& bytes);

// The program's own state files, kept apart from the user's data: the folder
// they live in, and one file that grows by appended blocks, each on disk
// before the call returns. Result codes: 0 success, otherwise the system's errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/binfile.h"

// $XDG_STATE_HOME/<program>, else $HOME/.local/state/<program>; a relative
// XDG_STATE_HOME is ignored, as the base directory rules ask. Empty when
// neither gives an absolute folder.
std::string StateFolder(const std::string& program);
// Creates the folder and those above it that are missing (mode 0700 for new ones).
int MakeStateFolder(const std::string& folder);

// The absolute path of the open file with every symlink resolved; empty when
// the system cannot tell (the file was removed meanwhile, for one).
std::string ResolvedPathOf(const BinaryFile& file);

// Reads the whole file, at most maxBytes of it; ENOENT when there is none.
int ReadStateFile(const std::string& path, size_t maxBytes, std::string& bytes);
// Puts a complete new file in place of the old one (a temporary file beside
// it, synced, then renamed), so a crash leaves one or the other.
int ReplaceStateFile(const std::string& path, const std::string& bytes);

struct AppendFile {
  int handle = -1;
  int64_t length = 0;
};
// Opens an existing state file to add to; never follows a symlink.
int AppendFileOpen(AppendFile& file, const std::string& path);
// Adds the bytes at the end and hands them to the disk. A failed append
// leaves the file as it was (cut back to its old length).
int AppendFileWrite(AppendFile& file, const std::string& bytes);
int AppendFileClose(AppendFile& file);

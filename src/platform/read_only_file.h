// A file opened for reading only, read in whole spans: the game file's sprites
// and palette, and an IWAD under a folder the user may not write.
#pragma once

#include <cstdint>
#include <string>

struct ReadOnlyFile {
  int handle = -1;
  int64_t sizeBytes = 0;
};

// 0, or the system's errno; sizeBytes is the file's size when it opened.
int ReadOnlyOpen(ReadOnlyFile& file, const std::string& name);
// Reads count bytes at position: 0 when all of them were there, else
// kShortReadResult (a span past the end) or the system's errno.
int ReadOnlyReadAt(const ReadOnlyFile& file, int64_t position, uint8_t* bytes, int64_t count);
void ReadOnlyClose(ReadOnlyFile& file);

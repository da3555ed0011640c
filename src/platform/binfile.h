// Byte-wise file access over one buffer of our own. Every call returns a
// result code: 0 success, 100 a read that found fewer bytes than asked,
// 101 a write that moved fewer bytes than asked, otherwise the system's errno.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

struct BinaryFile {
  int handle = -1;
  int32_t position = 0;
  // One window of the file, shared by reads and writes, so a read sees every write.
  int64_t bufferStart = 0;
  int64_t bufferLength = 0;
  int64_t dirtyStart = 0;
  int64_t dirtyEnd = 0;  // dirtyStart == dirtyEnd: nothing to write
  // Bytes from bufferStart that a read may take straight from the window: none
  // when closed, and never the byte at the highest position.
  int64_t fastReadBytes = 0;
  std::unique_ptr<uint8_t[]> buffer;
  std::vector<uint8_t> original;  // the buffer as the file held it, to undo a torn write
};

// Opens an existing file for reading and writing; a file we may not write fails.
int FileOpenReadWrite(BinaryFile& file, const std::string& name);
// A negative position is refused (EINVAL); a position past the end is allowed.
int FileSeek(BinaryFile& file, int32_t position);
// The reads the inline path leaves: outside the window, on a closed file, at the
// highest position. The byte read, or minus the result code. The byte is
// returned rather than stored, so the caller's buffer never escapes into a call.
int32_t FileReadByteOutsideWindow(BinaryFile& file);
// A read inside the window is a copy from it, inline, since every pass of the
// editing loop reads its lump one byte per call.
inline int FileReadByte(BinaryFile& file, uint8_t& value) {
  const auto at = static_cast<uint64_t>(int64_t{file.position} - file.bufferStart);
  if (at < static_cast<uint64_t>(file.fastReadBytes)) {
    value = file.buffer[at];
    ++file.position;
    return 0;
  }
  const int32_t got = FileReadByteOutsideWindow(file);
  if (got < 0) return -got;
  value = static_cast<uint8_t>(got);
  return 0;
}
// Reads count bytes exactly as count FileReadByte calls one after another would:
// every byte is attempted, and the first failure's code is the result.
inline int FileReadBytes(BinaryFile& file, uint8_t* bytes, int count) {
  const auto at = static_cast<uint64_t>(int64_t{file.position} - file.bufferStart);
  if (at < static_cast<uint64_t>(file.fastReadBytes) &&
      static_cast<uint64_t>(file.fastReadBytes) - at >= static_cast<uint64_t>(count)) {
    std::memcpy(bytes, file.buffer.get() + at, static_cast<size_t>(count));
    file.position += count;
    return 0;
  }
  int result = 0;
  for (int i = 0; i < count; ++i) {
    const int byteResult = FileReadByte(file, bytes[i]);
    if (result == 0) result = byteResult;
  }
  return result;
}
int FileWriteByte(BinaryFile& file, uint8_t value);
// Reads count bytes at position from the system itself, not the window, so
// that a change made by another program is seen; the window takes them too.
// The file position is left as it was.
int FileReadFresh(BinaryFile& file, int32_t position, uint8_t* bytes, int count);
int FilePosition(const BinaryFile& file, int32_t& position);
// Hands every written byte to the operating system; on a torn write the bytes
// already written are put back as they were, so the file holds old or new.
// Asynchronous fatal signals wait until the write, its undo and the sync are done.
int FileFlush(BinaryFile& file);
int FileClose(BinaryFile& file);

// The file of this name in the current directory: the exact name first,
// else one that differs only in case; the name itself when neither exists.
std::string FindFileName(const std::string& name);
// The same in folder: its path ("folder/name"), or an empty text when neither exists.
std::string FindFileIn(const std::string& folder, const std::string& name);

// Byte-wise file access over one buffer of our own. Every call returns a
// result code (platform/run_error_code.h): 0 success, kShortReadResult a read
// that found fewer bytes than asked, kShortWriteResult a write that moved fewer
// bytes than asked, otherwise the system's errno.
// A seek ends what the buffer knows of the file: the next read takes the bytes
// from the file as it stands, so other programs' changes are seen at once.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/run_error_code.h"

struct BinaryFile {
  int handle = -1;
  int32_t position = 0;
  // The name it was opened by, and what it named then.
  std::string name;
  uint64_t device = 0;
  uint64_t inode = 0;
  // Where the last seek went and how many bytes its pass expects to read:
  // the size of the window the next read brings in.
  int64_t passStart = 0;
  int64_t passBytes = 0;
  // One window of the file, shared by reads and writes, so a read sees every write.
  int64_t bufferStart = 0;
  int64_t bufferLength = 0;
  bool windowEndsFile = false;  // the window reaches the file's end: a write just after it extends both
  int64_t dirtyStart = 0;
  int64_t dirtyEnd = 0;  // dirtyStart == dirtyEnd: nothing to write
  // Bytes from bufferStart that a read may take straight from the window: none
  // when closed, and never the byte at the highest position.
  int64_t fastReadBytes = 0;
  std::unique_ptr<uint8_t[]> buffer;
  int64_t bufferCapacity = 0;
  std::vector<uint8_t> original;  // the window as the file held it before the first write, to undo a torn write
};

// Opens an existing file for reading and writing; a file we may not write fails.
int FileOpenReadWrite(BinaryFile& file, const std::string& name);
// Opens an existing file for reading only: every write to it fails.
int FileOpenReadOnly(BinaryFile& file, const std::string& name);
// A negative position is refused (EINVAL); a position past the end is allowed.
// passBytes: how many bytes the reads after the seek take, so that one system
// call brings them in (0: a small window). Bytes written and not yet flushed
// stay in the window.
int FileSeek(BinaryFile& file, int32_t position, int32_t passBytes = 0);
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
int FilePosition(const BinaryFile& file, int32_t& position);
// Hands every written byte to the operating system; on a torn write the bytes
// already written are put back as they were, so the file holds old or new.
// Asynchronous fatal signals wait until the write, its undo and the sync are done.
int FileFlush(BinaryFile& file);
int FileClose(BinaryFile& file);
// Writes count bytes at position in one system call (more only when the system
// moves fewer) and hands them to the disk, past the window, which forgets what
// it knew; bytes written before are flushed first. A torn write is put back, as
// FileFlush does, and fatal signals wait as there.
int FileWriteBlock(BinaryFile& file, int64_t position, const uint8_t* bytes, int32_t count);
// Reads up to count bytes at position in one system call, past the window:
// got is how many the file holds there, fewer than count only at its end.
// Bytes written and not yet flushed are flushed first.
int FileReadAt(BinaryFile& file, int64_t position, uint8_t* bytes, int32_t count, int32_t& got);
// The first position from position on that may hold data: every byte before
// it is a hole and reads as zero. The file's size when no data follows;
// position itself where the system cannot tell.
int FileNextData(BinaryFile& file, int64_t position, int64_t& dataAt);
// The file's size as it stands.
int FileSize(BinaryFile& file, int64_t& bytes);
// Flushes, then cuts the file to lengthBytes and hands that to the disk; the
// window forgets what it knew.
int FileTruncate(BinaryFile& file, int32_t lengthBytes);
// Whether the name the file was opened by still names it (same device and
// inode): false once it was removed, or replaced by another file.
bool FileStillNamed(const BinaryFile& file);

// The file of this name in the current directory: the exact name first,
// else one that differs only in case; the name itself when neither exists.
std::string FindFileName(const std::string& name);
// The same in folder: its path ("folder/name"), or an empty text when neither exists.
std::string FindFileIn(const std::string& folder, const std::string& name);

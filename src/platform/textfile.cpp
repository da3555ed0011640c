/*
 * Loads the readable text whole at open, then takes lines and numbers from memory by moving one
 * position forward. The line reader leaves the line end to TextSkipLine, while the integer reader
 * treats line ends as blanks and so can cross lines. On a file that is not open the reading and
 * closing calls return EBADF, but TextAtEnd sees an empty text and answers true.
 */
#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {
constexpr uint8_t kTextEnd = 26;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kLineFeed = 10;
constexpr size_t kMaxLineChars = 255;
constexpr size_t kChunkBytes = 64 * 1024;

int ReadText(int handle, std::vector<uint8_t>& text) {
  text.clear();
  uint8_t chunk[kChunkBytes];
  for (;;) {
    ssize_t got = read(handle, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    const uint8_t* begin = chunk;
    const uint8_t* end = std::find(begin, begin + got, kTextEnd);
    // Checked before the insert and on readable bytes only, so a larger file with an early
    // character 26 still opens.
    if (text.size() + static_cast<size_t>(end - begin) > kTextFileMaxBytes) return EFBIG;
    text.insert(text.end(), begin, end);
    if (end != begin + got) return 0;  // nothing after character 26 is readable
  }
}

int DigitValue(uint8_t c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The number's run of characters as a 32-bit signed value; false when malformed.
bool ParseInteger(const uint8_t* run, size_t length, int32_t& value) {
  size_t at = 0;
  bool negative = false;
  if (at < length && (run[at] == '+' || run[at] == '-')) {
    negative = run[at] == '-';
    ++at;
  }
  bool hex = false;
  if (at < length && run[at] == '$') {
    hex = true;
    ++at;
  }
  if (at == length) return false;
  // The negative side reaches one further: -2147483648 is taken, while 2147483648 and $FFFFFFFF
  // are refused. The check after each digit also keeps the magnitude far from overflowing 64 bits.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t magnitude = 0;
  for (; at < length; ++at) {
    int digit = DigitValue(run[at], hex);
    if (digit < 0) return false;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    if (magnitude > limit) return false;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}
}  // namespace

int TextOpenRead(TextFile& file, const std::string& name) {
  // Non-blocking, so that a pipe of this name cannot hold the open.
  int handle = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (handle < 0) return errno;
  struct stat info {};
  if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(handle);
    return EISDIR;
  }
  // Reading into a fresh record leaves the caller's file as it was when the open fails.
  TextFile opened;
  int result = ReadText(handle, opened.text);
  close(handle);
  if (result != 0) return result;
  opened.open = true;
  file = std::move(opened);
  return 0;
}

int TextReadLine(TextFile& file, std::string& line) {
  if (!file.open) return EBADF;
  line.clear();
  const size_t size = file.text.size();
  while (file.position < size && file.text[file.position] != kCarriageReturn) {
    // Characters past the limit are dropped but still passed over: a line of 300 gives its first
    // 255, and the next read starts on the next line.
    if (line.size() < kMaxLineChars) line.push_back(static_cast<char>(file.text[file.position]));
    ++file.position;
  }
  return TextSkipLine(file);
}

int TextReadInteger(TextFile& file, int16_t& value) {
  if (!file.open) return EBADF;
  const size_t size = file.text.size();
  while (file.position < size && file.text[file.position] <= ' ') ++file.position;
  const size_t start = file.position;
  while (file.position < size && file.text[file.position] > ' ') ++file.position;
  if (start == file.position) {
    value = 0;
    return 0;
  }
  int32_t wide = 0;
  // A malformed run such as 12x has already been passed over here, and value keeps what it had.
  if (!ParseInteger(file.text.data() + start, file.position - start, wide)) return kBadNumberResult;
  // Larger numbers wrap instead of failing: 65535 reads as -1 and 70000 as 4464.
  value = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(wide) & 0xFFFFu));
  return 0;
}

int TextSkipLine(TextFile& file) {
  if (!file.open) return EBADF;
  const size_t size = file.text.size();
  while (file.position < size && file.text[file.position] != kCarriageReturn) ++file.position;
  if (file.position < size) {
    ++file.position;
    if (file.position < size && file.text[file.position] == kLineFeed) ++file.position;
  }
  return 0;
}

bool TextAtEnd(const TextFile& file) { return file.position >= file.text.size(); }

int TextClose(TextFile& file) {
  if (!file.open) return EBADF;
  file = TextFile{};
  return 0;
}

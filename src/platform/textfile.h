// A text file read with the DOS conventions: a line ends at CR (a LF right
// after it belongs to that line end, a LF alone is a character), and
// character 26 ends the readable text, so no read ever passes it.
// Every call returns a result code (platform/run_error_code.h): 0 success,
// kBadNumberResult a malformed number, otherwise the system's errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/run_error_code.h"

struct TextFile {
  bool open = false;
  std::vector<uint8_t> text;  // the readable text: the file up to its first character 26
  size_t position = 0;
};

// Texts larger than this are refused at open (EFBIG).
constexpr size_t kTextFileMaxBytes = 16 * 1024 * 1024;

// Opens an existing regular file and reads its readable text into memory.
int TextOpenRead(TextFile& file, const std::string& name);
// Reads up to the line end, keeping at most 255 characters; the rest of the
// line and its line end are skipped. At the end of the text: an empty line.
int TextReadLine(TextFile& file, std::string& line);
// Passes over blanks (codes 0 to 32), then reads the run of characters above
// 32: an optional sign, then decimal digits or "$" and hexadecimal digits,
// fitting 32 bits signed; the low 16 bits are kept. The character after the
// number is left unread. The end of the text before a number reads 0.
int TextReadInteger(TextFile& file, int16_t& value);
// Skips the rest of the line and its line end.
int TextSkipLine(TextFile& file);
// True when no character is left (character 26 included).
bool TextAtEnd(const TextFile& file);
int TextClose(TextFile& file);

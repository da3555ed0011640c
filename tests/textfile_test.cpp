/*
 * Checks the text reader against small files in a temporary folder, with tables that pair a text
 * with the lines, numbers or end-of-text answers it must give. Opened writes and opens one text;
 * the tests then read from the returned TextFile, whose position shows how far a read went. The
 * later tests cover files that cannot be opened, the error codes of calls on a file that is not
 * open, and the size limit.
 */
#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {
using namespace std::string_literals;

// The file is opened by its bare name, so the TempFolder must be alive and its folder still the
// current directory. Each call overwrites t.txt.
TextFile Opened(const TempFolder& folder, const std::string& bytes) {
  folder.Write("t.txt", bytes);
  TextFile file;
  EXPECT_EQ(TextOpenRead(file, "t.txt"), 0);
  return file;
}

// The unread part of the text as loaded; character 26 and what follows it were already left out at
// opening.
std::string Rest(const TextFile& file) {
  return std::string(file.text.begin() + static_cast<long>(file.position), file.text.end());
}

TEST(TextFileTest, LinesEndAtCarriageReturn) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR alone", "ab\rcd", {"ab", "cd"}},
      {"LF alone is a character", "ab\ncd\r\n", {"ab\ncd"}},
      {"only one LF belongs to the line end", "ab\r\n\ncd", {"ab", "\ncd"}},
      {"CR CR LF", "ab\r\r\ncd", {"ab", "", "cd"}},
      {"LF CR", "ab\n\rcd", {"ab\n", "cd"}},
      {"character 26 ends the text", "ab\x1a\r\ncd\r\n", {"ab"}},
      {"character 26 at a line start", "ab\r\n\x1a" "cd", {"ab"}},
      {"last line without line end", "ab\r\nlast", {"ab", "last"}},
      {"blanks are kept", "  a b  \r\n\t\r\n", {"  a b  ", "\t"}},
      {"control characters are kept", "\0\x01\x7f\xff\r\n"s, {"\0\x01\x7f\xff"s}},
      {"at most 255 characters, the rest skipped", std::string(300, 'x') + "\r\nnext", {std::string(255, 'x'), "next"}},
      {"exactly 255", std::string(255, 'y') + "\r\n", {std::string(255, 'y')}},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFile file = Opened(folder, c.text);
    for (const std::string& expected : c.lines) {
      ASSERT_FALSE(TextAtEnd(file));
      // The old content shows that a read replaces the string and does not append to it.
      std::string line = "stale";
      ASSERT_EQ(TextReadLine(file, line), 0);
      EXPECT_EQ(line, expected);
    }
    EXPECT_TRUE(TextAtEnd(file));
    std::string line = "stale";
    EXPECT_EQ(TextReadLine(file, line), 0);  // at the end a line reads empty
    EXPECT_EQ(line, "");
    EXPECT_EQ(TextClose(file), 0);
  }
}

// A NUL is an ordinary character here, so its case needs the s suffix: without it the literal
// would convert to an empty string.
TEST(TextFileTest, EndOfFileAtNoCharacterOrCharacter26) {
  struct Case {
    std::string text;
    bool atEnd;
  } cases[] = {
      {"", true}, {"\x1a", true}, {"\x1a more", true}, {" ", false}, {"\0"s, false}, {"\r\n", false}, {"\n", false},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    TextFile file = Opened(folder, c.text);
    EXPECT_EQ(TextAtEnd(file), c.atEnd);
  }
}

// A number is read in 32 bits with its sign, then cut to its low 16 bits: 65537 is 0x10001 and
// gives 1, 32768 gives -32768. Beyond 32 bits it is refused, so 2147483648 fails while -2147483648
// passes and gives 0.
TEST(TextFileTest, WholeNumbers) {
  struct Case {
    std::string text;
    int result;
    int16_t value;
    std::string rest;  // what is left unread after a good number
  } cases[] = {
      {"42", 0, 42, ""},
      {"42 rest\r\n", 0, 42, " rest\r\n"},
      {"42\r\n", 0, 42, "\r\n"},
      {" \t\r\n\r\n\x01\x1f\0 7 x"s, 0, 7, " x"},
      {"+7", 0, 7, ""},
      {"-7", 0, -7, ""},
      {"-0", 0, 0, ""},
      {"007", 0, 7, ""},
      {"$1F", 0, 31, ""},
      {"$bc", 0, 188, ""},
      {"-$10", 0, -16, ""},
      {"+$FFFF", 0, -1, ""},
      {"65537", 0, 1, ""},
      {"-65535", 0, 1, ""},
      {"32768", 0, -32768, ""},
      {"2147483647", 0, -1, ""},
      {"-2147483648", 0, 0, ""},
      {"$7FFFFFFF", 0, -1, ""},
      {"-$80000000", 0, 0, ""},
      {std::string(1000, '0') + "5", 0, 5, ""},
      {"12\x1a" "34", 0, 12, ""},
      // The end of the text before a number: 0, no failure.
      {"", 0, 0, ""},
      {"  \r\n\t", 0, 0, ""},
      {"\x1a" "5", 0, 0, ""},
      {" \x1a 5", 0, 0, ""},
      // Malformed runs.
      {"abc", kBadNumberResult, 0, ""},
      {"1a", kBadNumberResult, 0, ""},
      {"1.5", kBadNumberResult, 0, ""},
      {"1,5", kBadNumberResult, 0, ""},
      {"0x10", kBadNumberResult, 0, ""},
      {"$", kBadNumberResult, 0, ""},
      {"$g", kBadNumberResult, 0, ""},
      {"+", kBadNumberResult, 0, ""},
      {"-", kBadNumberResult, 0, ""},
      {"+-1", kBadNumberResult, 0, ""},
      {"$-1", kBadNumberResult, 0, ""},
      {"1$", kBadNumberResult, 0, ""},
      {"\x80", kBadNumberResult, 0, ""},
      {"2147483648", kBadNumberResult, 0, ""},
      {"-2147483649", kBadNumberResult, 0, ""},
      {"$80000000", kBadNumberResult, 0, ""},
      {"$100000000", kBadNumberResult, 0, ""},
      {std::string(1000, '9'), kBadNumberResult, 0, ""},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    TextFile file = Opened(folder, c.text);
    // A value that no case expects, so a read that reports success without storing anything is
    // noticed.
    int16_t value = 99;
    ASSERT_EQ(TextReadInteger(file, value), c.result);
    if (c.result == 0) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(Rest(file), c.rest);
    }
  }
}

// Each number read stops right behind its digits. The lone LF after "words" ends no line, so the
// skip also passes "still" and stops behind the CR LF.
TEST(TextFileTest, SkipLineLeavesTheNextLine) {
  TempFolder folder;
  TextFile file = Opened(folder, "1 0 words\nstill\r\nnext\r\n");
  int16_t low = 0;
  int16_t high = 0;
  ASSERT_EQ(TextReadInteger(file, low), 0);
  ASSERT_EQ(TextReadInteger(file, high), 0);
  ASSERT_EQ(TextSkipLine(file), 0);
  std::string line;
  ASSERT_EQ(TextReadLine(file, line), 0);
  EXPECT_EQ(low, 1);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(line, "next");
}

TEST(TextFileTest, OpenRefusesWhatIsNoReadableFile) {
  TempFolder folder;
  TextFile file;
  EXPECT_EQ(TextOpenRead(file, "missing.txt"), ENOENT);
  std::filesystem::create_directory(folder.File("folder"));
  EXPECT_NE(TextOpenRead(file, "folder"), 0);
  // A pipe with no writer must neither hold the open nor read as empty text.
  ASSERT_EQ(std::system(("mkfifo '" + folder.File("pipe") + "'").c_str()), 0);
  EXPECT_NE(TextOpenRead(file, "pipe"), 0);
  EXPECT_FALSE(file.open);
  std::string line;
  int16_t value = 0;
  EXPECT_EQ(TextReadLine(file, line), EBADF);
  EXPECT_EQ(TextReadInteger(file, value), EBADF);
  EXPECT_EQ(TextSkipLine(file), EBADF);
  EXPECT_EQ(TextClose(file), EBADF);
}

TEST(TextFileTest, HugeTextIsRefusedButNothingAfterCharacter26Counts) {
  TempFolder folder;
  folder.Write("huge.txt", "");
  // Growing the file fills it with zero bytes, none of which is character 26, so the whole length
  // counts and is one byte over the limit.
  std::filesystem::resize_file(folder.File("huge.txt"), kTextFileMaxBytes + 1);
  TextFile file;
  EXPECT_EQ(TextOpenRead(file, "huge.txt"), EFBIG);

  folder.Write("marked.txt", "V1.2\r\n\x1a");
  std::filesystem::resize_file(folder.File("marked.txt"), 4 * kTextFileMaxBytes);
  ASSERT_EQ(TextOpenRead(file, "marked.txt"), 0);
  // Four characters, CR and LF are kept: the mark at offset 6 ends the text, though the file is
  // four times the limit.
  EXPECT_EQ(file.text.size(), 6u);
}
}  // namespace

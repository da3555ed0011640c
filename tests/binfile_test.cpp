// The byte-wise file layer: one buffer for reads and writes, flushes, torn writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/binfile.h"
#include "platform/testing/faults.h"
#include "platform/signals.h"
#include "support/temp_folder.h"

namespace {
// Byte i holds i * 7 + 3 modulo 256. As 7 is odd, 256 bytes in a row are all different, so a read
// that lands a little off its place gives a wrong value: byte 5 is 38, byte 6 is 45.
std::string Bytes(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  return bytes;
}

TEST(BinaryFileTest, ReadsSeeksAndEndsWith100) {
  // The tests open files by bare name, so they rely on TempFolder making its folder the current
  // one.
  TempFolder folder;
  folder.Write("f.bin", Bytes(100000));
  BinaryFile file;
  ASSERT_EQ(FileOpenReadWrite(file, "f.bin"), 0);
  uint8_t value = 0;
  // 65535 and 65536 lie on either side of a 64 KiB boundary, 99999 is the last byte, and 5 makes
  // the last seek go backwards.
  for (int32_t at : {0, 65535, 65536, 99999, 5}) {
    ASSERT_EQ(FileSeek(file, at), 0);
    ASSERT_EQ(FileReadByte(file, value), 0);
    EXPECT_EQ(value, static_cast<uint8_t>(at * 7 + 3));
    int32_t position = 0;
    ASSERT_EQ(FilePosition(file, position), 0);
    EXPECT_EQ(position, at + 1);
  }
  // A seek to the end or far past it succeeds; only the read after it reports the short file. A
  // negative position is refused by the seek itself.
  ASSERT_EQ(FileSeek(file, 100000), 0);
  EXPECT_EQ(FileReadByte(file, value), kShortReadResult);
  ASSERT_EQ(FileSeek(file, 5000000), 0);
  EXPECT_EQ(FileReadByte(file, value), kShortReadResult);
  EXPECT_EQ(FileSeek(file, -1), EINVAL);
  EXPECT_EQ(FileClose(file), 0);
  EXPECT_EQ(FileReadByte(file, value), EBADF);
}

TEST(BinaryFileTest, ReadAfterWriteSeesTheBytesAndFlushPutsThemOnDisk) {
  TempFolder folder;
  const std::string original = Bytes(70000);
  folder.Write("f.bin", original);
  BinaryFile file;
  ASSERT_EQ(FileOpenReadWrite(file, "f.bin"), 0);
  // The ten bytes cover 65530 to 65539, six below the 64 KiB boundary and four from it on.
  ASSERT_EQ(FileSeek(file, 65530), 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(FileWriteByte(file, static_cast<uint8_t>(0xA0 + i)), 0);
  // Nothing has been flushed explicitly yet, so reads must return the new bytes wherever they are
  // held.
  ASSERT_EQ(FileSeek(file, 65530), 0);
  for (int i = 0; i < 10; ++i) {
    uint8_t value = 0;
    ASSERT_EQ(FileReadByte(file, value), 0);
    EXPECT_EQ(value, 0xA0 + i);
  }
  ASSERT_EQ(FileFlush(file), 0);
  std::string expected = original;
  for (int i = 0; i < 10; ++i) expected[65530 + i] = static_cast<char>(0xA0 + i);
  // Compared before the close, so the flush alone must have put the bytes on disk, and its
  // neighbours must be unchanged.
  EXPECT_EQ(folder.Read("f.bin"), expected);
  EXPECT_EQ(FileClose(file), 0);
}

TEST(BinaryFileTest, EachSeekReadsTheFileAsItStandsAndTheNameIsChecked) {
  TempFolder folder;
  std::string bytes = Bytes(100000);
  folder.Write("f.bin", bytes);
  BinaryFile file;
  ASSERT_EQ(FileOpenReadWrite(file, "f.bin"), 0);
  uint8_t value = 0;
  ASSERT_EQ(FileSeek(file, 70000, 20000), 0);
  ASSERT_EQ(FileReadByte(file, value), 0);
  // The old byte here is 70000 * 7 + 3 modulo 256, or 0x13, so a seek that kept the earlier buffer
  // would show 0x13 instead of 0x55.
  bytes[70000] = '\x55';
  folder.Write("f.bin", bytes);
  ASSERT_EQ(FileSeek(file, 70000, 20000), 0);
  ASSERT_EQ(FileReadByte(file, value), 0);
  EXPECT_EQ(value, 0x55) << "another program's change";
  folder.Write("f.bin", bytes.substr(0, 50000));
  ASSERT_EQ(FileSeek(file, 70000), 0);
  EXPECT_EQ(FileReadByte(file, value), kShortReadResult) << "the file was cut short";
  EXPECT_TRUE(FileStillNamed(file));
  folder.Write("g.bin", bytes);
  // The rename puts another file under the name while the open one remains the old file, so the
  // name check must fail although f.bin exists.
  std::filesystem::rename(folder.File("g.bin"), folder.File("f.bin"));
  EXPECT_FALSE(FileStillNamed(file)) << "replaced by a rename";
  EXPECT_EQ(FileClose(file), 0);
  EXPECT_FALSE(FileStillNamed(file));
}

TEST(BinaryFileTest, FailedOrTornWriteLeavesTheOldBytes) {
  // A full disk and the file size limit both come back as kShortWriteResult, while EIO comes back
  // as itself. The non-zero shortBytes, 4 and 9, stay below the ten bytes written, for a write
  // torn partway.
  struct Case {
    int error;
    int shortBytes;
    int expectedCode;
  } cases[] = {{ENOSPC, 0, kShortWriteResult}, {EFBIG, 4, kShortWriteResult}, {EIO, 0, EIO}, {EIO, 9, EIO}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortBytes);
    TempFolder folder;
    const std::string original = Bytes(4096);
    folder.Write("f.bin", original);
    BinaryFile file;
    ASSERT_EQ(FileOpenReadWrite(file, "f.bin"), 0);
    ASSERT_EQ(FileSeek(file, 100), 0);
    // These calls succeed because the fault is set only afterwards; the flush is where it must
    // surface. None of the old bytes 100 to 109 is 0xEE, so any new byte left behind shows.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(FileWriteByte(file, 0xEE), 0);
    InjectWriteFault(1, c.error, c.shortBytes);
    EXPECT_EQ(FileFlush(file), c.expectedCode);
    InjectWriteFault(0, 0);
    EXPECT_EQ(folder.Read("f.bin"), original);
    FileClose(file);
  }
}

TEST(BinaryFileTest, OpenRefusesMissingFilesAndFolders) {
  TempFolder folder;
  BinaryFile file;
  EXPECT_EQ(FileOpenReadWrite(file, "missing.wad"), ENOENT);
  std::filesystem::create_directory(folder.File("dir.wad"));
  EXPECT_NE(FileOpenReadWrite(file, "dir.wad"), 0);
}

TEST(BinaryFileTest, OpenRefusesAFileWeMayNotWrite) {
  TempFolder folder;
  folder.Write("ro.wad", "data");
  std::filesystem::permissions(folder.File("ro.wad"), std::filesystem::perms::owner_read);
  BinaryFile file;
  // An ordinary user is refused here and the test passes at once; the branch is for a user whom
  // the mode bits do not stop.
  if (FileOpenReadWrite(file, "ro.wad") == 0) {
    // Root writes past mode bits; the immutable attribute stops root too.
    FileClose(file);
    const std::string path = folder.File("ro.wad");
    if (std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "running as root where chattr +i is not available: cannot make a file unwritable";
    }
    int result = FileOpenReadWrite(file, "ro.wad");
    // Cleared before the results are checked, since an immutable file cannot be deleted even by
    // root.
    const int cleared = std::system(("chattr -i '" + path + "'").c_str());
    EXPECT_NE(result, 0);
    EXPECT_EQ(cleared, 0) << "chattr -i left " << path << " immutable";
    return;
  }
  SUCCEED();
}

TEST(BinaryFileTest, FindFileNamePrefersTheExactNameThenAnyCase) {
  TempFolder folder;
  // With no match in any case, the name comes back as given.
  EXPECT_EQ(FindFileName("doom.wad"), "doom.wad");
  folder.Write("DOOM.WAD", "x");
  EXPECT_EQ(FindFileName("doom.wad"), "DOOM.WAD");
  folder.Write("doom.wad", "y");
  EXPECT_EQ(FindFileName("doom.wad"), "doom.wad");
}
volatile std::sig_atomic_t termsCaught = 0;
// A handler may safely write a volatile sig_atomic_t. The sum is spelled out because ++ on a
// volatile is deprecated in C++20.
void CatchTerm(int) { termsCaught = termsCaught + 1; }

TEST(FatalSignalsTest, AHeldSignalTakesEffectWhenTheHoldEnds) {
  // Installed before the hold, since SIGTERM's default action would end the test program when the
  // held signal is let through.
  auto previous = std::signal(SIGTERM, CatchTerm);
  termsCaught = 0;
  {
    // The inner braces set the hold's length: its destructor runs at the closing one, and the
    // handler must have run once by the next check.
    const FatalSignalsHeld held;
    std::raise(SIGTERM);
    EXPECT_EQ(termsCaught, 0);
  }
  EXPECT_EQ(termsCaught, 1);
  std::signal(SIGTERM, previous);
}

TEST(FatalSignalsTest, AFileSizeLimitSignalNoLongerEndsTheProcess) {
  OwnFatalSignals();
  // The default action of SIGXFSZ ends the process, so merely reaching the next line is the check.
  // With the signal survived, a write over the limit can fail with EFBIG instead.
  std::raise(SIGXFSZ);
  SUCCEED();
}
}  // namespace

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/binfile.h"
#include "support/capture.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/wad_file.h"

namespace {
class WadTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLevelState(); }
  void TearDown() override { CloseWadIfOpen(); }
  TempFolder folder;
};

int32_t Position() {
  int32_t position = -1;
  EXPECT_EQ(FilePosition(WadFile, position), 0);
  return position;
}

int32_t WindowValue(int from) {
  const uint8_t* w = DirectoryWindow.bytes + from;
  return FourByteValue(w[0], w[1], w[2], w[3]);
}

void ExpectSpan(const LumpSpan& span, int32_t start, int32_t end, const char* what) {
  EXPECT_EQ(span.start, start) << what;
  EXPECT_EQ(span.end, end) << what;
}
}  // namespace

TEST(FourByteValueTest, AllFourBytesLowestFirst) {
  struct Case {
    uint8_t b0, b1, b2, b3;
    int32_t value;
  } cases[] = {
      {0x70, 0x95, 0x9F, 0x01, 27235696},  // freedoom1.wad's directory offset
      {0x0C, 0x00, 0x00, 0x00, 12},
      {0xFF, 0xFF, 0xFF, 0x00, 16777215},
      {0x00, 0x00, 0x00, 0x01, 16777216},
      {0xF0, 0xFF, 0xFF, 0xFF, -16},
      {0x00, 0x00, 0x00, 0x80, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FourByteValue(c.b0, c.b1, c.b2, c.b3), c.value);
  }
}

TEST_F(WadTest, FindLumpTakesTheFirstEntryWhoseStoredNameEqualsTheArgument) {
  using Names = std::vector<std::string>;
  const std::string nulThenLetter("THINGS\0X", 8);
  struct Case {
    const char* what;
    Names names;
    std::string searched;
    bool trailer;   // bytes after the directory, so its last entry can be read whole
    int found;      // index of the entry found, or -1 when the walk ends with 100
  } cases[] = {
      {"NUL-padded name", {"E1M1", "THINGS", "LINEDEFS"}, "THINGS", false, 1},
      {"bytes after the first NUL ignored", {nulThenLetter, "X"}, "THINGS", false, 0},
      {"eight letters, no NUL", {"LINEDEFS", "VERTEXES", "X"}, "VERTEXES", false, 1},
      {"lower case is another name", {"things", "THINGS", "X"}, "THINGS", false, 1},
      {"lower case never matches", {"things", "X"}, "THINGS", false, -1},
      {"blanks are kept", {"THINGS  ", "THINGS", "X"}, "THINGS", false, 1},
      {"first occurrence", {"A", "THINGS", "THINGS", "X"}, "THINGS", false, 1},
      {"prefix is not equal", {"THING", "THINGSX", "X"}, "THINGS", false, -1},
      {"argument longer than 8 bytes", {"VERTEXES", "X"}, "VERTEXES1", false, -1},
      {"missing name", {"A", "B"}, "C", false, -1},
      {"last entry of a final directory", {"A", "B"}, "B", false, -1},
      {"last entry with bytes after it", {"A", "B"}, "B", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    for (size_t i = 0; i < c.names.size(); ++i) wad.RawEntry(static_cast<int32_t>(1000 + i), 0, c.names[i]);
    if (c.trailer) wad.Trailer(Le32(777));
    wad.WriteTo(folder);
    ConsoleCapture console;
    OpenWad();
    const int code = ExitCodeOf([&] { FindLump(c.searched); });
    if (c.found < 0) {
      EXPECT_EQ(code, 100);
      EXPECT_TRUE(console.Output().starts_with("Runtime error 100 at wad/wad_file.cpp:")) << console.Output();
      continue;
    }
    ASSERT_EQ(code, -1) << console.Output();
    EXPECT_EQ(WindowValue(0), 1000 + c.found);
    const bool last = static_cast<size_t>(c.found) + 1 == c.names.size();
    EXPECT_EQ(WindowValue(16), last ? 777 : 1000 + c.found + 1);
    EXPECT_EQ(Position(), wad.DirectoryOffset() + 16 * (c.found + 1));
  }
}

TEST_F(WadTest, LocateLevelLumpsFindsTheChosenLevelsSpans) {
  WadBuilder wad;
  wad.Lump("PLAYPAL", std::string(30, 'p'));
  AddLevel(wad, "E1M1", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  AddLevel(wad, "E1M2", {{}, {}, {}, {}, {}, {}}, {{0, 1, 1}, {1, 0, 1}}, {{0, 0}, {8, 8}, {16, 16}});
  std::string bytes = wad.Build();
  bytes.replace(0, 4, "JUNK");  // the identification is never read
  folder.Write("doom.wad", bytes);
  OpenWad();
  LocateLevelLumps("E1M2");
  // E1M2: marker 7, THINGS 8, LINEDEFS 9, SIDEDEFS 10, VERTEXES 11, SEGS 12.
  ExpectSpan(LevelLumps.things, wad.LumpStart(8), wad.LumpStart(9), "things");
  ExpectSpan(LevelLumps.linedefs, wad.LumpStart(9), wad.LumpStart(10), "linedefs");
  ExpectSpan(LevelLumps.vertexes, wad.LumpStart(11), wad.LumpStart(12), "vertexes");
  EXPECT_EQ(LevelLumps.things.end - LevelLumps.things.start, 60);
  EXPECT_EQ(Position(), wad.DirectoryOffset() + 16 * 12);
}

TEST_F(WadTest, ALevelWithoutLinedefsTakesTheNextLevels) {
  WadBuilder wad;
  wad.Lump("E1M1", "").Lump("THINGS", std::string(50, 't')).Lump("VERTEXES", std::string(8, 'v'));
  AddLevel(wad, "E1M2", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  wad.WriteTo(folder);
  OpenWad();
  LocateLevelLumps("E1M1");
  // E1M2: marker 3, THINGS 4, LINEDEFS 5, SIDEDEFS 6, VERTEXES 7, SEGS 8.
  ExpectSpan(LevelLumps.things, wad.LumpStart(1), wad.LumpStart(2), "things of E1M1");
  ExpectSpan(LevelLumps.linedefs, wad.LumpStart(5), wad.LumpStart(6), "linedefs of E1M2");
  ExpectSpan(LevelLumps.vertexes, wad.LumpStart(7), wad.LumpStart(8), "vertexes of E1M2");
}

TEST_F(WadTest, ASpanEndsAtTheNextEntrysLumpWhateverTheSizeSays) {
  WadBuilder wad;
  wad.Lump("E1M1", "").Lump("THINGS", std::string(50, 't'));
  wad.RawEntry(5000, 1, "ELSEWHRE");
  wad.Lump("LINEDEFS", std::string(14, 'l')).Lump("VERTEXES", std::string(8, 'v')).Lump("SEGS", "");
  wad.WriteTo(folder);
  OpenWad();
  LocateLevelLumps("E1M1");
  ExpectSpan(LevelLumps.things, wad.LumpStart(1), 5000, "things");
  ExpectSpan(LevelLumps.vertexes, wad.LumpStart(3), wad.LumpStart(4), "vertexes");
}

TEST_F(WadTest, PositionsAbove16MiBAreReadWhole) {
  constexpr int32_t kSixteenMiB = 16 * 1024 * 1024;
  WadBuilder wad;
  wad.Gap(kSixteenMiB + 100);
  AddLevel(wad, "E1M1", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  wad.WriteTo(folder);
  ASSERT_GT(wad.DirectoryOffset(), kSixteenMiB);
  OpenWad();
  EXPECT_EQ(Position(), wad.DirectoryOffset());
  LocateLevelLumps("E1M1");
  ExpectSpan(LevelLumps.things, wad.LumpStart(1), wad.LumpStart(2), "things");
  ExpectSpan(LevelLumps.linedefs, wad.LumpStart(2), wad.LumpStart(3), "linedefs");
  ExpectSpan(LevelLumps.vertexes, wad.LumpStart(4), wad.LumpStart(5), "vertexes");
  EXPECT_GT(LevelLumps.things.start, kSixteenMiB);
}

TEST_F(WadTest, ABadDirectoryOffsetEndsWithTheReport) {
  struct Case {
    const char* what;
    int32_t offset;
    int inOpen;  // exit code of OpenWad, -1 when it returns
    int inFind;  // exit code of the first search
  } cases[] = {
      {"negative offset: the seek fails", -16, 22, -1},
      {"offset beyond the end: the first read fails", 1 << 20, -1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    AddLevel(wad, "E1M1", {}, {}, {});
    wad.HeaderDirectoryOffset(c.offset).WriteTo(folder);
    ConsoleCapture console;
    EXPECT_EQ(ExitCodeOf(OpenWad), c.inOpen);
    if (c.inOpen < 0) {
      EXPECT_EQ(ExitCodeOf([] { LocateLevelLumps("E1M1"); }), c.inFind);
    }
    EXPECT_TRUE(console.Output().starts_with("Runtime error ")) << console.Output();
    EXPECT_NE(console.Output().find(" at wad/wad_file.cpp:"), std::string::npos) << console.Output();
  }
}

TEST_F(WadTest, OpenWadAcceptsTheNameInAnyCase) {
  WadBuilder wad;
  AddLevel(wad, "E1M1", {}, {}, {});
  wad.WriteTo(folder, "DOOM.WAD");
  EXPECT_EQ(ExitCodeOf(OpenWad), -1);
  EXPECT_EQ(Position(), wad.DirectoryOffset());
}

TEST_F(WadTest, AMissingGameFileGivesTheMessage) {
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf(OpenWad), 0);
  EXPECT_EQ(console.Output(), "DOOM.WAD NOT FOUND !!!\n");
}

TEST_F(WadTest, AGameFileWeMayNotWriteGivesTheMessage) {
  // A sysfs attribute without a store operation cannot be opened for writing, even by root.
  const char* unwritable = "/sys/kernel/uevent_seqnum";
  if (!std::filesystem::exists(unwritable)) GTEST_SKIP() << unwritable << " is missing, no file to stand for a protected one";
  std::filesystem::create_symlink(unwritable, folder.File("doom.wad"));
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf(OpenWad), 0);
  EXPECT_EQ(console.Output(), "DOOM.WAD NOT FOUND !!!\n");
}

TEST_F(WadTest, AWriteProtectedGameFileGivesTheMessage) {
  WadBuilder wad;
  AddLevel(wad, "E1M1", {}, {}, {});
  wad.WriteTo(folder);
  std::filesystem::permissions(folder.File("doom.wad"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
  if (std::ofstream(folder.File("doom.wad"), std::ios::app).is_open()) {
    GTEST_SKIP() << "running as root: a mode bit does not stop root from writing";
  }
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf(OpenWad), 0);
  EXPECT_EQ(console.Output(), "DOOM.WAD NOT FOUND !!!\n");
}

/*
 * Checks how a game file is opened, how its directory is walked and how a level's lumps are
 * located in it. The WAD tests build a small file in a temporary folder, open it into the state
 * shared through Level(), run a search and then compare the spans, the read window and the file
 * position left behind. The order is fixed: the file is written first, then opened, then searched,
 * and a loop closes the last file before it builds the next. Expected failures are read as exit
 * codes, where -1 means that the call returned normally.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/binfile.h"
#include "support/capture.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "format/byte_order.h"
#include "wad/wad_file.h"

namespace {
// Level() outlives a single test, so it is reset before each one. TearDown runs before the
// fixture's members are destroyed, so the game file is closed while its folder still exists.
class WadTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLevelState(); }
  void TearDown() override { CloseWadIfOpen(); }
  TempFolder folder;
};

// Starts from -1, which is no valid offset, so a failed query cannot pass for a real position.
// EXPECT is used because ASSERT cannot stand in a function that returns a value.
int32_t Position() {
  int32_t position = -1;
  EXPECT_EQ(FilePosition(Level().file, position), 0);
  return position;
}

// Reads four bytes of the window, lowest first. After a successful FindLump, 0 gives the lump
// position of the found entry and 16 that of the entry after it, as a directory entry is 16 bytes
// long.
int32_t WindowValue(int from) {
  const uint8_t* w = Level().window.bytes + from;
  return FourByteValue(w[0], w[1], w[2], w[3]);
}

// Both ends are checked even when the first is wrong, and the label tells which lump failed.
void ExpectSpan(const LumpSpan& span, int32_t start, int32_t end, const char* what) {
  EXPECT_EQ(span.start, start) << what;
  EXPECT_EQ(span.end, end) << what;
}
}  // namespace

// The first row adds up as 0x70 + 0x95 * 256 + 0x9F * 65536 + 0x01 * 16777216 = 27235696. The top
// byte also carries the sign, so F0 FF FF FF is -16. Dropping the fourth byte would turn 16777216
// into 0.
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

// A stored name ends at its first NUL or after eight bytes, and the comparison is exact in case,
// blanks and length. A match also needs the four bytes after its entry, which is why the last
// entry of a directory that ends the file is not found.
TEST_F(WadTest, FindLumpTakesTheFirstEntryWhoseStoredNameEqualsTheArgument) {
  using Names = std::vector<std::string>;
  // The length is given because a string built from the literal alone would stop at the NUL and
  // lose the X behind it.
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
    // The positions 1000, 1001 and so on point at no lump. They are tags that let the window show
    // which entry was found, even when two have the same name.
    for (size_t i = 0; i < c.names.size(); ++i) wad.RawEntry(static_cast<int32_t>(1000 + i), 0, c.names[i]);
    // These four bytes lie where the position of one more entry would be, just enough for the last
    // entry to be accepted.
    if (c.trailer) wad.Trailer(Le32(777));
    wad.WriteTo(folder);
    ConsoleCapture console;
    OpenWad(Level());
    const int code = ExitCodeOf([&] { FindLump(Level(), c.searched); });
    if (c.found < 0) {
      EXPECT_EQ(code, 100);
      // Only the start of the report is compared, so the test does not depend on the source line
      // the report names.
      EXPECT_TRUE(console.Output().starts_with("Runtime error 100 at wad/wad_file.cpp:")) << console.Output();
      continue;
    }
    // The window and the position describe a found entry only if the search returned, so the test
    // stops here otherwise.
    ASSERT_EQ(code, -1) << console.Output();
    EXPECT_EQ(WindowValue(0), 1000 + c.found);
    const bool last = static_cast<size_t>(c.found) + 1 == c.names.size();
    // With names A and B, B found and a trailer, the next value is 777. With A, THINGS, THINGS, X
    // the match is entry 1, so the next value is 1002.
    EXPECT_EQ(WindowValue(16), last ? 777 : 1000 + c.found + 1);
    // The file is left at the entry after the match, although part of that entry is already in the
    // window. A match at index 1 leaves it 32 bytes into the directory, where the next search goes
    // on.
    EXPECT_EQ(Position(), wad.DirectoryOffset() + 16 * (c.found + 1));
  }
}

TEST_F(WadTest, LocateLevelLumpsFindsTheChosenLevelsSpans) {
  WadBuilder wad;
  wad.Lump("PLAYPAL", std::string(30, 'p'));
  AddLevel(wad, "E1M1", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  // The second level has six things where the first has five, so a span taken from the wrong level
  // would also have the wrong length.
  AddLevel(wad, "E1M2", {{}, {}, {}, {}, {}, {}}, {{0, 1, 1}, {1, 0, 1}}, {{0, 0}, {8, 8}, {16, 16}});
  std::string bytes = wad.Build();
  bytes.replace(0, 4, "JUNK");  // the identification is never read
  folder.Write("doom.wad", bytes);
  OpenWad(Level());
  LocateLevelLumps(Level(), "E1M2");
  // E1M2: marker 7, THINGS 8, LINEDEFS 9, SIDEDEFS 10, VERTEXES 11, SEGS 12.
  ExpectSpan(Level().lumps.things, wad.LumpStart(8), wad.LumpStart(9), "things");
  ExpectSpan(Level().lumps.linedefs, wad.LumpStart(9), wad.LumpStart(10), "linedefs");
  ExpectSpan(Level().lumps.vertexes, wad.LumpStart(11), wad.LumpStart(12), "vertexes");
  // Six things of 10 bytes each; the five of E1M1 would give 50.
  EXPECT_EQ(Level().lumps.things.end - Level().lumps.things.start, 60);
  // VERTEXES is the last lump looked up, so the walk stops at the entry after it, SEGS at index
  // 12.
  EXPECT_EQ(Position(), wad.DirectoryOffset() + 16 * 12);
}

// The test is of shape alone: E, digit, M, digit, or MAP and two digits, in capitals and with
// nothing after. E9M0 and MAP99 therefore count as markers whether or not the game has such
// levels.
TEST(IsLevelMarkerTest, ExMyAndMAPxxWithDigits) {
  struct Case {
    const char* name;
    bool marker;
  } cases[] = {
      {"E1M1", true},    {"E9M0", true},   {"MAP01", true},  {"MAP99", true},  {"e1m1", false},
      {"E1M", false},    {"E1M10", false}, {"EXMY", false},  {"E1MX", false},  {"MAP1", false},
      {"MAP001", false}, {"MAPXX", false}, {"THINGS", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsLevelMarker(c.name), c.marker) << c.name;
}

// The next level's lumps used to be taken for a missing one, and an edit then
// landed in a level the user had not chosen.
TEST_F(WadTest, ALumpMissingBeforeTheNextLevelMarkerEndsWith100) {
  struct Case {
    const char* what;
    const char* missing;   // the lump left out of the chosen level
    const char* nextMarker;
  } cases[] = {
      {"no THINGS", "THINGS", "E1M2"},
      {"no LINEDEFS", "LINEDEFS", "E1M2"},
      {"no VERTEXES", "VERTEXES", "E1M2"},
      {"no LINEDEFS, a MAPxx level next", "LINEDEFS", "MAP01"},
      {"no THINGS, a level of another episode next", "THINGS", "E4M1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    // The level is put together by hand, as one of its lumps has to be left out.
    wad.Lump("E1M1", "");
    for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS"}) {
      if (std::string(name) != c.missing) wad.Lump(name, std::string(40, 'x'));
    }
    // The level that follows is complete, so a search that ran past its marker would find the
    // missing name there and return instead of ending with 100.
    AddLevel(wad, c.nextMarker, {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
    wad.WriteTo(folder);
    ConsoleCapture console;
    OpenWad(Level());
    EXPECT_EQ(ExitCodeOf([] { LocateLevelLumps(Level(), "E1M1"); }), 100);
    EXPECT_TRUE(console.Output().starts_with("Runtime error 100 at wad/wad_file.cpp:")) << console.Output();
  }
}

TEST_F(WadTest, EntriesBetweenTheLumpsThatAreNoMarkerArePassedOver) {
  WadBuilder wad;
  // The near misses E1M10, MAP1, e1m2 and EXMY lie between the needed lumps. If one were taken for
  // a marker, the search would stop before VERTEXES.
  wad.Lump("E1M1", "").Lump("E1M10", "").Lump("THINGS", std::string(50, 't')).Lump("MAP1", "");
  wad.Lump("e1m2", "").Lump("LINEDEFS", std::string(14, 'l')).Lump("EXMY", "");
  wad.Lump("VERTEXES", std::string(8, 'v')).Lump("E1M2", "");
  wad.WriteTo(folder);
  OpenWad(Level());
  LocateLevelLumps(Level(), "E1M1");
  ExpectSpan(Level().lumps.things, wad.LumpStart(2), wad.LumpStart(3), "things");
  ExpectSpan(Level().lumps.linedefs, wad.LumpStart(5), wad.LumpStart(6), "linedefs");
  ExpectSpan(Level().lumps.vertexes, wad.LumpStart(7), wad.LumpStart(8), "vertexes");
}

// The steps are counted over the whole call, not for each name: the marker is step 1, THINGS 2,
// LINEDEFS 3 and VERTEXES 5. A count of 5 is therefore enough and 4 is not.
TEST_F(WadTest, TheWalkTakesAtMostTheHeadersEntryCountOfSteps) {
  // E1M1: marker 0, THINGS 1, LINEDEFS 2, SIDEDEFS 3, VERTEXES 4, SEGS 5; a trailer after.
  struct Case {
    const char* what;
    int32_t entryCount;
    int code;  // of LocateLevelLumps, -1 when it returns
  } cases[] = {
      {"the count of the directory", 6, -1},
      {"a count ending at VERTEXES", 5, -1},
      {"a count ending before VERTEXES", 4, 100},
      {"a count of one: the marker only", 1, 100},
      {"a count of zero", 0, 100},
      {"a negative count", -1, 100},
      {"a count far beyond the file: the end of the file ends it", INT32_MAX, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    AddLevel(wad, "E1M1", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
    wad.Trailer(Le32(777));
    std::string bytes = wad.Build();
    // The entry count is the second four bytes of the header. Four bytes replace four, so the
    // lumps and the directory stay where the builder put them.
    bytes.replace(4, 4, Le32(c.entryCount));
    folder.Write("doom.wad", bytes);
    ConsoleCapture console;
    OpenWad(Level());
    EXPECT_EQ(ExitCodeOf([] { LocateLevelLumps(Level(), "E1M1"); }), c.code) << console.Output();
    if (c.code < 0) {
      ExpectSpan(Level().lumps.vertexes, wad.LumpStart(4), wad.LumpStart(5), "vertexes");
    } else {
      EXPECT_TRUE(console.Output().starts_with("Runtime error 100 at wad/wad_file.cpp:")) << console.Output();
      // No entry past the count was read.
      EXPECT_EQ(Position(), wad.DirectoryOffset() + 16 * std::max(c.entryCount, 0));
    }
  }
}

TEST_F(WadTest, AWalkPastTheCountEndsWith100EvenWhenTheNameFollows) {
  WadBuilder wad;
  wad.RawEntry(1000, 0, "A").RawEntry(1001, 0, "B").RawEntry(1002, 0, "C").Trailer(Le32(777));
  std::string bytes = wad.Build();
  // The header now admits A and B only, while C is still in the file with bytes after it, so
  // nothing but the count can stop the search for C.
  bytes.replace(4, 4, Le32(2));
  folder.Write("doom.wad", bytes);
  OpenWad(Level());
  // This search uses up both steps. The number left carries over to the next call, which therefore
  // ends at once.
  FindLump(Level(), "B");
  EXPECT_EQ(ExitCodeOf([] { FindLump(Level(), "C"); }), 100);
}

TEST_F(WadTest, DirectoryHoldsLooksAtTheCountedEntriesAndLeavesTheFileAtTheFirst) {
  struct Case {
    const char* what;
    std::string name;
    int32_t entryCount;  // 0: the directory's own
    bool held;
  } cases[] = {
      {"a level marker", "E1M2", 0, true},
      {"the first entry", "E1M1", 0, true},
      {"the last entry of a final directory", "SEGS", 0, true},
      {"a name not there", "E4M1", 0, false},
      {"lower case is another name", "e1m2", 0, false},
      {"a name after the count", "E1M2", 6, false},
      {"a count beyond the end of the file", "E4M1", 1000, false},
      {"a negative count", "E1M1", -5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    // E1M1 fills entries 0 to 5 and the E1M2 marker is entry 6, so a count of 6 just excludes it.
    AddLevel(wad, "E1M1", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
    AddLevel(wad, "E1M2", {{}, {}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
    wad.Lump("E1M3", "");
    std::string bytes = wad.Build();
    if (c.entryCount != 0) bytes.replace(4, 4, Le32(c.entryCount));
    folder.Write("doom.wad", bytes);
    OpenWad(Level());
    // Starts as the opposite of the expected answer, so a call that never sets it fails the check.
    bool held = !c.held;
    // A missing name is an ordinary answer here, even when the count runs past the end of the
    // file, whereas FindLump ends the program with 100.
    ASSERT_EQ(ExitCodeOf([&] { held = DirectoryHolds(Level(), c.name); }), -1);
    EXPECT_EQ(held, c.held);
    // The position is the same whether or not the name was found, so that a level can be located
    // straight afterwards.
    EXPECT_EQ(Position(), wad.DirectoryOffset());
  }
}

TEST_F(WadTest, TheLevelIsLocatedAfterDirectoryHoldsAsWithoutIt) {
  WadBuilder wad;
  AddLevel(wad, "E1M1", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  AddLevel(wad, "E1M2", {{}, {}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  wad.WriteTo(folder);
  OpenWad(Level());
  EXPECT_TRUE(DirectoryHolds(Level(), "E1M2"));
  LocateLevelLumps(Level(), "E1M2");
  // The walk starts again from the first entry, with the whole count before it.
  EXPECT_FALSE(DirectoryHolds(Level(), "E4M1"));
  // Locating E1M2 takes 11 of the 12 steps, up to its VERTEXES at index 10. Without the fresh
  // start made by DirectoryHolds, a second walk would have one step left and end with 100.
  LocateLevelLumps(Level(), "E1M2");
  ExpectSpan(Level().lumps.things, wad.LumpStart(7), wad.LumpStart(8), "things");
  ExpectSpan(Level().lumps.vertexes, wad.LumpStart(10), wad.LumpStart(11), "vertexes");
}

// The end is start plus size, cut short only by a next entry whose lump begins after the start and
// before that end. With size 50, a next lump at +30 gives 30, one at +96 leaves 50, and one at -12
// is ignored.
TEST_F(WadTest, ALumpEndsAtItsOwnSizeOrAtTheNextEntrysLumpWhenThatComesFirst) {
  // THINGS at 12 holds 50 bytes; 100 bytes of other lumps follow it.
  struct Case {
    const char* what;
    uint32_t size;
    int32_t next;  // the next entry's lump position, from THINGS's start
    int32_t end;   // from THINGS's start
  } cases[] = {
      {"stored in directory order", 50, 50, 50},
      {"the next lump stored further on", 50, 96, 50},
      {"the next lump stored before it", 50, -12, 50},
      {"the next lump begins inside it", 50, 30, 30},
      {"a size past the file, the next lump further on", 5000, 96, 96},
      {"the largest size, the next lump before it: to the largest position", UINT32_MAX, -12, INT32_MAX - 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    // The data fills bytes 12 to 161 behind the 12-byte header, so the directory begins at 162.
    // The raw entries below point into this block.
    wad.Lump("DATA", std::string(150, 'd'));
    // The largest size is stored as the bytes of -1, so the code under test has to read it as
    // unsigned and stop at the highest position instead of wrapping round.
    wad.RawEntry(0, 0, "E1M1").RawEntry(12, static_cast<int32_t>(c.size), "THINGS");
    wad.RawEntry(12 + c.next, 14, "LINEDEFS").RawEntry(112, 8, "VERTEXES").RawEntry(120, 0, "SEGS");
    wad.WriteTo(folder);
    OpenWad(Level());
    const int code = ExitCodeOf([] { LocateLevelLumps(Level(), "E1M1"); });
    // Of these cases only the largest size reaches past 162, where the directory begins. The
    // others end at 108 or earlier and must be located normally.
    if (int64_t{12} + c.end > 162) {
      EXPECT_EQ(code, 100) << "a span over the directory";
      continue;
    }
    ASSERT_EQ(code, -1);
    ExpectSpan(Level().lumps.things, 12, 12 + c.end, "things");
    ExpectSpan(Level().lumps.vertexes, 112, 120, "vertexes");
  }
}

TEST_F(WadTest, PositionsAbove16MiBAreReadWhole) {
  constexpr int32_t kSixteenMiB = 16 * 1024 * 1024;
  WadBuilder wad;
  // The gap pushes the lumps and the directory past 2^24, where the fourth byte of a position is
  // no longer zero. Reading three bytes would give places 16 MiB too low.
  wad.Gap(kSixteenMiB + 100);
  AddLevel(wad, "E1M1", {{}, {}, {}, {}, {}}, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  wad.WriteTo(folder);
  // If the directory were lower, the rest would pass without testing anything.
  ASSERT_GT(wad.DirectoryOffset(), kSixteenMiB);
  OpenWad(Level());
  EXPECT_EQ(Position(), wad.DirectoryOffset());
  LocateLevelLumps(Level(), "E1M1");
  ExpectSpan(Level().lumps.things, wad.LumpStart(1), wad.LumpStart(2), "things");
  ExpectSpan(Level().lumps.linedefs, wad.LumpStart(2), wad.LumpStart(3), "linedefs");
  ExpectSpan(Level().lumps.vertexes, wad.LumpStart(4), wad.LumpStart(5), "vertexes");
  EXPECT_GT(Level().lumps.things.start, kSixteenMiB);
}

// A seek to a negative offset fails inside OpenWad. A seek beyond the end succeeds, so such an
// offset shows up only when the first search tries to read an entry.
TEST_F(WadTest, ABadDirectoryOffsetEndsWithTheReport) {
  struct Case {
    const char* what;
    int32_t offset;
    int inOpen;  // exit code of OpenWad, -1 when it returns
    int inFind;  // exit code of the first search
  } cases[] = {
      {"negative offset: the seek fails", -16, 22, -1},
      {"offset beyond the end: the first read fails", 1 << 20, -1, 100},
      {"offset at the highest position", INT32_MAX, -1, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    AddLevel(wad, "E1M1", {}, {}, {});
    wad.HeaderDirectoryOffset(c.offset).WriteTo(folder);
    ConsoleCapture console;
    EXPECT_EQ(ExitCodeOf([] { OpenWad(Level()); }), c.inOpen);
    // After a failed open there is nothing to search, so inFind is not used for that row.
    if (c.inOpen < 0) {
      EXPECT_EQ(ExitCodeOf([] { LocateLevelLumps(Level(), "E1M1"); }), c.inFind);
    }
    EXPECT_TRUE(console.Output().starts_with("Runtime error ")) << console.Output();
    EXPECT_NE(console.Output().find(" at wad/wad_file.cpp:"), std::string::npos) << console.Output();
  }
}

TEST_F(WadTest, OpenWadAcceptsTheNameInAnyCase) {
  WadBuilder wad;
  AddLevel(wad, "E1M1", {}, {}, {});
  // The other tests store the file as doom.wad; here the same open call has to find it in
  // capitals.
  wad.WriteTo(folder, "DOOM.WAD");
  EXPECT_EQ(ExitCodeOf([] { OpenWad(Level()); }), -1);
  EXPECT_EQ(Position(), wad.DirectoryOffset());
}

TEST_F(WadTest, AMissingGameFileGivesTheMessage) {
  ConsoleCapture console;
  // No file has been written to the folder. This ending has its own exit code and a plain message
  // instead of a runtime error report.
  EXPECT_EQ(ExitCodeOf([] { OpenWad(Level()); }), kExitFailed);
  EXPECT_EQ(console.Output(), "DOOM.WAD NOT FOUND !!!\n");
}

TEST_F(WadTest, AGameFileWeMayNotWriteGivesTheMessage) {
  // A sysfs attribute without a store operation cannot be opened for writing, even by root.
  const char* unwritable = "/sys/kernel/uevent_seqnum";
  if (!std::filesystem::exists(unwritable)) GTEST_SKIP() << unwritable << " is missing, no file to stand for a protected one";
  // The link gives the protected file the name that OpenWad looks for. The file exists and the
  // message is still NOT FOUND, so failing to get write access is treated like a missing file.
  std::filesystem::create_symlink(unwritable, folder.File("doom.wad"));
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf([] { OpenWad(Level()); }), kExitFailed);
  EXPECT_EQ(console.Output(), "DOOM.WAD NOT FOUND !!!\n");
}

TEST_F(WadTest, AWriteProtectedGameFileGivesTheMessage) {
  WadBuilder wad;
  AddLevel(wad, "E1M1", {}, {}, {});
  wad.WriteTo(folder);
  std::filesystem::permissions(folder.File("doom.wad"), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::group_read |
                                                            std::filesystem::perms::others_read);
  // Tries out whether the mode bits bind this user. Append mode is used because a plain output
  // open would empty the file if it succeeded.
  if (std::ofstream(folder.File("doom.wad"), std::ios::app).is_open()) {
    GTEST_SKIP() << "running as root, who may write a file whose mode bits forbid it, so no file here is "
                    "write-protected; AGameFileWeMayNotWriteGivesTheMessage tests the refusal with a file "
                    "that root cannot write either";
  }
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf([] { OpenWad(Level()); }), kExitFailed);
  EXPECT_EQ(console.Output(), "DOOM.WAD NOT FOUND !!!\n");
}

// In the first case the span runs from 12 to 5012, over the directory at 62, and the next lump at
// 6012 does not cut it short. In the second it runs from 8 to 58, so only its start, inside the
// 12-byte header, is wrong.
TEST_F(WadTest, AThingsSpanOverTheHeaderOrTheDirectoryEndsWithReport100) {
  // The directory follows the 50-byte THINGS lump at its lump position + 50.
  struct Case {
    const char* what;
    int32_t thingsStart;  // from the THINGS lump's own start
    int32_t size;
    int32_t nextPosition;  // the lump position of the entry after THINGS, from the same start
  } cases[] = {
      {"the size runs into the directory", 0, 5000, 6000},
      {"the span begins inside the header", -4, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    WadBuilder wad;
    // This first builder only tells where a lump behind an empty marker starts; its bytes are
    // never written to the folder.
    wad.Lump("E1M1", "").Lump("THINGS", std::string(50, 't'));
    wad.Build();
    const int32_t start = wad.LumpStart(1);
    WadBuilder crafted;
    // PAD has the size and place of the THINGS lump above, so start holds for this file too. The
    // entry named THINGS is then added by hand with the bad span.
    crafted.Lump("E1M1", "").Lump("PAD", std::string(50, 't'));
    crafted.RawEntry(start + c.thingsStart, c.size, "THINGS");
    crafted.RawEntry(start + c.nextPosition, 14, "LINEDEFS");
    crafted.RawEntry(start, 8, "VERTEXES").RawEntry(start, 0, "SEGS");
    const std::string bytes = crafted.WriteTo(folder);
    // The cases are measured from start, so they mean what they say only if the directory really
    // follows the 50 bytes.
    ASSERT_EQ(crafted.DirectoryOffset(), start + 50);
    ConsoleCapture console;
    OpenWad(Level());
    EXPECT_EQ(ExitCodeOf([] { LocateLevelLumps(Level(), "E1M1"); }), 100);
    EXPECT_TRUE(console.Output().starts_with("Runtime error 100 at wad/wad_file.cpp:")) << console.Output();
    // Ending with the report must leave the game file as it was, byte for byte.
    EXPECT_EQ(folder.Read("doom.wad"), bytes);
  }
}

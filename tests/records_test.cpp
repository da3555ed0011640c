/*
 * Exercises reading, counting and rewriting the 10-byte THINGS records of a level against real
 * files in a temporary folder. The fixture builds a small game file, keeps its bytes as the
 * reference, and opens it into the state behind Level(), which the tests share with the program. A
 * change goes through WriteBackThing, and the file is then read again by a separate route and
 * compared byte by byte with the reference. The calls depend on order: open the file, locate the
 * lumps, count the things, and only then address a thing by number.
 */
#include <gtest/gtest.h>

#include "platform/binfile.h"
#include "support/capture.h"
#include "support/file_bytes.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "format/byte_order.h"
#include "wad/level_things.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
// Level() outlives a single test, so the state is reset before each one. TearDown runs before the
// members are destroyed, so the game file is closed while the folder object still exists.
class RecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetLevelState(); }
  void TearDown() override { CloseWadIfOpen(); }

  // One level whose THINGS lump holds these records; the game file is opened and located.
  std::string OpenLevel(const std::vector<ThingSpec>& things) {
    WadBuilder wad;
    AddLevel(wad, "E1M1", things, {{0, 1, 1}}, {{0, 0}, {8, 8}});
    original = wad.WriteTo(folder);
    OpenWad(Level());
    LocateLevelLumps(Level(), "E1M1");
    CountThings(Level());
    return original;
  }

  // The file as it stands on disk, read apart from the program's own file access.
  std::string OnDisk() const { return ReadFileBytes(folder.File("doom.wad")); }

  TempFolder folder;
  // The file's bytes before the program touches them. OpenLevel sets this, and a test that builds
  // its own file has to set it too before comparing.
  std::string original;
};

// Record i differs from its neighbours in each field, so reading or writing the wrong one shows.
// Thing n is record n + 3 counted from 0, because the first four are not editable: thing 1 is
// record 4, with angle 360 and flags 0x0418. The low flag byte is 0x18 throughout and the high one
// is i.
std::vector<ThingSpec> NumberedThings(int count) {
  std::vector<ThingSpec> things;
  for (int i = 0; i < count; ++i) {
    things.push_back({static_cast<int16_t>(100 + i), static_cast<int16_t>(-200 - i), static_cast<int16_t>(90 * i),
                      static_cast<int16_t>(3000 + i), static_cast<int16_t>(0x0100 * i + 0x18)});
  }
  return things;
}

// Every byte where the two files differ.
std::vector<size_t> Differences(const std::string& before, const std::string& after) {
  // A position that only one of the files has counts as a difference, so a write that lengthens or
  // shortens the file is noticed as well.
  std::vector<size_t> at;
  for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
    if (i >= before.size() || i >= after.size() || before[i] != after[i]) at.push_back(i);
  }
  return at;
}

std::string Record(const std::string& file, int32_t start) { return file.substr(static_cast<size_t>(start), 10); }

// Sets position and type together and leaves the other parts of the change unset. The two type
// values are passed on at full width, which lets a test give values above 255.
ThingChange Retype(int32_t mapX, int32_t mapY, int16_t typeLowValue, int16_t typeHighValue) {
  return {.position = MapPosition{mapX, mapY}, .type = ThingType{typeLowValue, typeHighValue}};
}
}  // namespace

// The high byte carries the sign: 0x18 + 0xFC * 256 = 64536, and less 65536 that is -1000.
TEST(WordOfTest, LowByteFirstSigned) {
  EXPECT_EQ(WordOf(0x18, 0xFC), -1000);
  EXPECT_EQ(WordOf(0xE8, 0x03), 1000);
  EXPECT_EQ(WordOf(0xFF, 0xFF), -1);
  EXPECT_EQ(WordOf(0x00, 0x80), -32768);
  EXPECT_EQ(WordOf(0xFF, 0x7F), 32767);
}

// The count is the span divided by 10, less 4, so a short lump gives a negative number instead of
// being held at zero: 1000..1030 is 3 - 4 = -1.
TEST(CountThingsTest, WholeRecordsAfterTheFirstFour) {
  struct Case {
    int32_t start, end;
    int32_t count;
  } cases[] = {
      {1000, 1140, 10},   // 14 records
      {1000, 1145, 10},   // a remainder is dropped
      {1000, 1040, 0},    // four records: none editable
      {1000, 1030, -1},   // fewer than four
      {1000, 1000, -4},   // empty lump
      {1000, 990, -5},    // an end before the start truncates toward zero
      {0, 327680, 32764},   // 32,768 records: past 16 bits, counted as any other
      {0, 400040, 40000},   // 40,004 records
  };
  for (const Case& c : cases) {
    Level().lumps.things = {c.start, c.end};
    CountThings(Level());
    EXPECT_EQ(Level().thingCount, c.count) << c.start << ".." << c.end;
  }
  // There is no fixture here to reset the shared level, so the invented lump bounds are cleared by
  // hand for whatever test runs next.
  Level().lumps = {};
  Level().thingCount = 0;
}

TEST_F(RecordsTest, ReadersGiveTheRecordsAtThePosition) {
  OpenLevel(NumberedThings(5));
  // Skips one whole record; the readers take their bytes from the current file position, so the
  // seek picks which record is read. This one is record 1: x 101, y -201, angle 90, flags 0x0118.
  CheckIo(FileSeek(Level().file, Level().lumps.things.start + 10));
  const ThingRecord t = ReadThing(Level());
  EXPECT_EQ(WordOf(t.xLow, t.xHigh), 101);
  EXPECT_EQ(WordOf(t.yLow, t.yHigh), -201);
  EXPECT_EQ(WordOf(t.angleLow, t.angleHigh), 90);
  EXPECT_EQ(WordOf(t.typeLow, t.typeHigh), 3001);
  EXPECT_EQ(t.flagsLow, 0x18);
  EXPECT_EQ(t.flagsHigh, 0x01);

  CheckIo(FileSeek(Level().file, Level().lumps.vertexes.start + 4));
  const VertexRecord v = ReadVertex(Level());
  EXPECT_EQ(WordOf(v.xLow, v.xHigh), 8);
  EXPECT_EQ(WordOf(v.yLow, v.yHigh), 8);

  CheckIo(FileSeek(Level().file, Level().lumps.linedefs.start));
  LinedefRecord linedef{};
  ReadLinedef(Level(), linedef);
  // Seven little-endian words: start vertex 0, end vertex 1, flags 1, three zero words, and -1 for
  // the absent second side.
  const uint8_t expected[kLinedefBytes] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), linedef.bytes));
}

// Each start leaves the reader one byte short of a whole record: 9 of 10, 3 of 4 and 13 of 14. A
// partial record must therefore end the run just as a missing one does.
TEST_F(RecordsTest, AReadPastTheEndOfTheFileEndsWith100) {
  OpenLevel(NumberedThings(5));
  const int32_t size = static_cast<int32_t>(original.size());
  ConsoleCapture console;
  struct Case {
    const char* what;
    void (*reader)();
    int32_t from;
  } cases[] = {
      {"thing", [] { ReadThing(Level()); }, size - 9},
      {"vertex", [] { ReadVertex(Level()); }, size - 3},
      {"linedef", [] { LinedefRecord linedef{}; ReadLinedef(Level(), linedef); }, size - 13},
  };
  for (const Case& c : cases) {
    CheckIo(FileSeek(Level().file, c.from));
    EXPECT_EQ(ExitCodeOf(c.reader), 100) << c.what;
  }
  EXPECT_NE(console.Output().find("Runtime error 100 at wad/records.cpp:"), std::string::npos) << console.Output();
}

TEST_F(RecordsTest, AThingsEntryBeyondTheFileEndsWith100AndTakesNoRoomForWhatIsNotThere) {
  // The records stored after the directory, the entry claiming 900 MB of them.
  const std::string records = ThingsLump(NumberedThings(5));
  const auto build = [&](int32_t thingsAt) {
    WadBuilder wad;
    wad.Lump("E1M1", "").RawEntry(thingsAt, 900'000'000, "THINGS");
    wad.Lump("LINEDEFS", LinedefsLump({{0, 1, 1}})).Lump("VERTEXES", VertexesLump({{0, 0}, {8, 8}}));
    wad.Trailer(records);
    wad.Build();
    return wad;
  };
  // The first build only serves to learn where the directory lies; changing the THINGS position
  // does not move it. The directory has four entries of 16 bytes, so the trailer with the real
  // records begins 64 bytes after its start.
  const WadBuilder probe = build(0);
  original = build(probe.DirectoryOffset() + 4 * 16).WriteTo(folder);
  OpenWad(Level());
  LocateLevelLumps(Level(), "E1M1");
  CountThings(Level());
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf([] { ForEachThing(Level(), [](const Thing&) {}); }), 100);
  EXPECT_TRUE(console.Output().starts_with("Runtime error 100 at wad/records.cpp:")) << console.Output();
  // The buffer may not grow beyond the size of the file, although the entry claims 900 MB.
  EXPECT_LE(Level().things.readBytes.capacity(), original.size());
}

// A retype also sets the low flag byte, here from 0x18 to 7, while the angle and the high flag
// byte stay. Only the low byte of each type value is stored: 0x1FF and 0x2AB become FF and AB.
TEST_F(RecordsTest, ARetypeChangesExactlyTheTenBytesOfTheRecord) {
  struct Case {
    int16_t n;
    int32_t mapX, mapY;
    int16_t typeLowValue, typeHighValue;
    std::string bytes;  // the record as written
  } cases[] = {
      // x -1000 -> 18 FC, y 1000 -> E8 03; angle and flagsHigh as read; flagsLow 7.
      {1, -1000, 1000, 0x34, 0x12, std::string("\x18\xFC\xE8\x03\x68\x01\x34\x12\x07\x04", 10)},
      {2, 0, -1024, 1, 0, std::string("\x00\x00\x00\xFC\xC2\x01\x01\x00\x07\x05", 10)},
      {3, 32767, -1, 0x1FF, 0x2AB, std::string("\xFF\x7F\xFF\xFF\x1C\x02\xFF\xAB\x07\x06", 10)},
      // out of 16 bits: stored modulo 65536; the thing's own type written again
      {8, 65536 + 5, -32769, 3011, 11, std::string("\x05\x00\xFF\x7F\xDE\x03\xC3\x0B\x07\x0B", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    CloseWadIfOpen();
    OpenLevel(NumberedThings(12));
    ASSERT_EQ(Level().thingCount, 8);
    WriteBackThing(Level(), TestRun().journal, c.n, Retype(c.mapX, c.mapY, c.typeLowValue, c.typeHighValue));
    const int32_t at = ThingRecordOffset(Level().lumps.things.start, c.n);
    // Read while the program still has the file open, so the change must have reached the file by
    // the time WriteBackThing returns.
    const std::string after = OnDisk();
    const std::vector<size_t> changed = Differences(original, after);
    ASSERT_FALSE(changed.empty());
    EXPECT_GE(changed.front(), static_cast<size_t>(at));
    EXPECT_LT(changed.back(), static_cast<size_t>(at + 10));
    EXPECT_EQ(Record(after, at), c.bytes);
    // The write leaves the file position just past the record.
    int32_t position = 0;
    CheckIo(FilePosition(Level().file, position));
    EXPECT_EQ(position, at + 10);
  }
}

// The second write must start from the record as the first one left it and touch nothing outside
// it. -33 is stored as DF FF and -44 as D4 FF; angle 450 (C2 01) and high flag byte 5 survive
// both.
TEST_F(RecordsTest, TwoWriteBacksInARowLeaveTheSecondAndAReadSeesIt) {
  OpenLevel(NumberedThings(8));
  WriteBackThing(Level(), TestRun().journal, 2, Retype(11, 22, 1, 0));
  WriteBackThing(Level(), TestRun().journal, 2, Retype(-33, -44, 2, 0));
  const int32_t at = ThingRecordOffset(Level().lumps.things.start, 2);
  const std::string after = OnDisk();
  EXPECT_EQ(Record(after, at), std::string("\xDF\xFF\xD4\xFF\xC2\x01\x02\x00\x07\x05", 10));
  EXPECT_EQ(after.substr(0, static_cast<size_t>(at)), original.substr(0, static_cast<size_t>(at)));
  EXPECT_EQ(after.substr(static_cast<size_t>(at) + 10), original.substr(static_cast<size_t>(at) + 10));

  CheckIo(FileSeek(Level().file, at));
  const ThingRecord written = ReadThing(Level());
  EXPECT_EQ(WordOf(written.xLow, written.xHigh), -33);
  EXPECT_EQ(WordOf(written.yLow, written.yHigh), -44);
  EXPECT_EQ(written.flagsLow, 7);
}

// 75 / 10 drops the remainder and gives 7 records, less 4 is 3 things. Thing 3 is record 6, at
// byte 60 of the lump, so the five spare bytes must stay as they are.
TEST_F(RecordsTest, WriteBackOfTheLastThingRewritesTheLastWholeRecord) {
  std::vector<ThingSpec> things = NumberedThings(7);
  WadBuilder wad;
  // Five spare bytes after the records: the span is 75 bytes, seven whole records.
  wad.Lump("E1M1", "").Lump("THINGS", ThingsLump(things) + "XXXXX").Lump("LINEDEFS", LinedefsLump({{0, 1, 1}}));
  wad.Lump("VERTEXES", VertexesLump({{0, 0}, {8, 8}})).Lump("SEGS", "");
  original = wad.WriteTo(folder);
  OpenWad(Level());
  LocateLevelLumps(Level(), "E1M1");
  CountThings(Level());
  ASSERT_EQ(Level().thingCount, 3);
  WriteBackThing(Level(), TestRun().journal, 3, Retype(1, 2, 3, 0));
  const std::vector<size_t> changed = Differences(original, OnDisk());
  const auto at = static_cast<size_t>(Level().lumps.things.start + 60);
  ASSERT_FALSE(changed.empty());
  EXPECT_GE(changed.front(), at);
  EXPECT_LT(changed.back(), at + 10);
}

// Thing 1 works out at -40 + 4 * 10 = 0, a position the file does have. The negative start of the
// lump must itself be refused, or the record would land on the file's header.
TEST_F(RecordsTest, ANegativeLumpPositionIsAFailedSeekAndWritesNothing) {
  OpenLevel(NumberedThings(6));
  Level().lumps.things = {-40, 20};
  ConsoleCapture console;
  EXPECT_EQ(ExitCodeOf([] { WriteBackThing(Level(), TestRun().journal, 1, Retype(5, 5, 1, 0)); }), 22);
  EXPECT_TRUE(console.Output().starts_with("Runtime error 22 at wad/records.cpp:")) << console.Output();
  CloseWadIfOpen();
  EXPECT_EQ(OnDisk(), original);
}

// Unlike a retype, a move leaves the low flag byte alone, whatever bits it holds. The returned
// records must match the file before and after the write, which is what a caller needs to put the
// old one back.
TEST_F(RecordsTest, AMoveChangesOnlyThePositionBytesAndReturnsBothRecords) {
  const int16_t flags[] = {0, 7, 8, 16, 0x1f, 0xe7};
  const int16_t angles[] = {0, 90, 45, 1};
  for (int16_t flagsLow : flags) {
    for (int16_t angle : angles) {
      SCOPED_TRACE(testing::Message() << "flags " << flagsLow << ", angle " << angle);
      CloseWadIfOpen();
      // A type no catalogue holds and a high flag byte: both kept as the file holds them.
      OpenLevel({{}, {}, {}, {}, {100, -200, angle, 32000, static_cast<int16_t>(0x5A00 | flagsLow)}});
      const ThingWrite write = WriteBackThing(Level(), TestRun().journal, 1, {.position = MapPosition{-1000, 1000}});
      const int32_t at = ThingRecordOffset(Level().lumps.things.start, 1);
      const std::vector<size_t> changed = Differences(original, OnDisk());
      for (size_t offset : changed) {
        EXPECT_TRUE(offset >= static_cast<size_t>(at) && offset < static_cast<size_t>(at) + 4) << offset;
      }
      const std::string before = Record(original, at);
      EXPECT_EQ(Record(OnDisk(), at), std::string("\x18\xFC\xE8\x03", 4) + before.substr(4));
      // Views the record as raw bytes, which relies on ThingRecord being ten single bytes in file
      // order.
      const auto bytes = [](const ThingRecord& r) { return std::string(reinterpret_cast<const char*>(&r), 10); };
      EXPECT_EQ(bytes(write.before), before);
      EXPECT_EQ(bytes(write.after), Record(OnDisk(), at));
      EXPECT_EQ(write.n, 1);
    }
  }
}

// Flips are applied with exclusive or: 0xE4 with bits 1, 8 and 16 flipped is 0xFD. With a retype
// in the same change the type goes first and sets the low byte to 7, so flipping bit 2 then gives
// 5. A record put back replaces all ten bytes.
TEST_F(RecordsTest, APutBackRecordAndTheKeysChangesApplyToTheRecordAsTheFileHoldsIt) {
  OpenLevel({{}, {}, {}, {}, {100, -200, 10, 3001, static_cast<int16_t>(0x5AE4)}});
  const ThingRecord put = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    const char* what;
    ThingChange change;
    std::string bytes;
  } cases[] = {
      {"flips keep the high byte and bits 32 to 128", {.flagsFlip = kSkillsEasy | kAmbush | kMultiplayerOnly},
       std::string("\x64\x00\x38\xFF\x0A\x00\xB9\x0B\xFD\x5A", 10)},
      {"an angle", {.angle = 315}, std::string("\x64\x00\x38\xFF\x3B\x01\xB9\x0B\xE4\x5A", 10)},
      {"a retype, then a flip", {.type = ThingType{1, 0}, .flagsFlip = kSkillMedium},
       std::string("\x64\x00\x38\xFF\x0A\x00\x01\x00\x05\x5A", 10)},
      {"a record put back", {.record = put}, std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A", 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Moves the file position away from the record, so the write has to find its own place.
    CheckIo(FileSeek(Level().file, 0));
    WriteBackThing(Level(), TestRun().journal, 1, c.change);
    const int32_t at = ThingRecordOffset(Level().lumps.things.start, 1);
    EXPECT_EQ(Record(OnDisk(), at), c.bytes);
    EXPECT_EQ(OnDisk().substr(0, static_cast<size_t>(at)), original.substr(0, static_cast<size_t>(at)));
    // Put the record back for the next case.
    const std::string was = Record(original, at);
    ThingRecord old{};
    std::copy(was.begin(), was.end(), reinterpret_cast<char*>(&old));
    WriteBackThing(Level(), TestRun().journal, 1, {.record = old});
    EXPECT_EQ(OnDisk(), original);
  }
}

// An angle off the 45-degree grid goes to the nearest step in the direction of the turn: 10
// becomes 45 or 0, and two turns give 90. Angles outside 0 to 359 are brought into range first, so
// -90 counts as 270 and turns to 315.
TEST(TurnedAngleTest, StepsOf45WithinATurn) {
  struct Case {
    int16_t angle;
    int turns;
    int16_t turned;
  } cases[] = {
      {0, 1, 45},    {0, -1, 315},  {45, 1, 90},   {45, -1, 0},   {90, 1, 135},  {90, -1, 45},
      {359, 1, 0},   {359, -1, 315}, {10, 1, 45},  {10, -1, 0},   {315, 1, 0},   {10, 2, 90},
      {360, 1, 45},  {-90, 1, 315}, {-1, -1, 315},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TurnedAngle(c.angle, c.turns), c.turned) << c.angle << " turned " << c.turns;
  }
}

// The search covers the first four records too, which the thing count leaves out. The type is
// compared as a whole word: 257 is 0x0101, and its low byte alone would pass for type 1.
TEST_F(RecordsTest, APlayerOneStartIsLookedForInEveryWholeRecord) {
  struct Case {
    const char* what;
    std::vector<ThingSpec> things;
    bool found;
  } cases[] = {
      {"in a reserved record", {{0, 0, 0, 1}, {}, {}, {}, {0, 0, 0, 3001}}, true},
      {"in the last record", {{}, {}, {}, {}, {0, 0, 0, 3001}, {0, 0, 0, 1}}, true},
      {"none; type 257 has a low byte of 1", {{}, {}, {}, {}, {0, 0, 0, 257}}, false},
      {"an empty lump", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CloseWadIfOpen();
    OpenLevel(c.things);
    EXPECT_EQ(LevelHasPlayerOneStart(Level()), c.found);
  }
}

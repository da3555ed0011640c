// The editing loop's less travelled roads on the E1M1 scene: carrying over
// other things, drops in odd places, the last catalogue entry, and keys that
// wait while the picker is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/program_run.h"
#include "support/wad_builder.h"

namespace {
using EditLoopTest = E1M1SceneTest;

// Thing 1 (an imp at 260) and thing 2 (a former human at 270) after a write-back at (x, y):
// moved with their own flags, or retyped with every skill.
std::string Thing1At(int x, int y, int16_t retypedTo = 0) {
  if (retypedTo != 0) return ThingBytes({UnprojectedX(x), UnprojectedY(y), 90, retypedTo, 0x0C07});
  return ThingBytes({UnprojectedX(x), UnprojectedY(y), 90, 3001, 0x0C04});
}
std::string Thing2At(int x, int y) { return ThingBytes({UnprojectedX(x), UnprojectedY(y), 180, 3004, 0x0102}); }

// The thing at (x, kRow) picked up at 1000 ms, then the pointer moved through the points, 500 ms apart.
std::vector<ScriptEvent> CarriedThrough(int x, const std::vector<std::pair<int, int>>& points) {
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, x, kRow, 0);
  uint32_t atMs = 1500;
  for (const auto& [px, py] : points) {
    script.push_back(MoveAt(atMs, px, py));
    atMs += 500;
  }
  return script;
}

TEST_F(EditLoopTest, WhileCarryingTheHoverNamesWhatTheFileHolds) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> points;
    const char* hover;
  } cases[] = {
      {"over thing 2", {{270, kRow}}, "Former human 180 2"},
      {"over thing 2 and on to thing 3", {{270, kRow}, {280, kRow}}, "Trash 270 - M"},
      {"back at its old place, where its cross was erased", {{300, 200}, {260, kRow}}, "Imp 90 3"},
      {"on empty map", {{270, kRow}, {400, 400}}, "nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptEvent> script = CarriedThrough(260, c.points);
    script.push_back(KeyAt(4000, 27));
    ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Session().hover.label, c.hover);
    EXPECT_EQ(Session().carry.label, "Imp 90 3");
    EXPECT_EQ(Session().carry.selectedThing, 1) << "the hover never changes the carried thing";
    EXPECT_TRUE(CrossAt(260, kRow, 0)) << "the carried thing's cross stays erased";
    EXPECT_TRUE(CrossAt(270, kRow, 15)) << "the crosses passed over stay";
    EXPECT_TRUE(folder.Read("doom.wad") == original) << "ESC while carrying writes nothing";
  }
}

TEST_F(EditLoopTest, ADropAnywhereWritesTheCarriedThing) {
  struct Case {
    const char* what;
    int carriedX;
    std::vector<std::pair<int, int>> points;  // the last is the drop point
    int thing;
    std::string record;
    const char* hover;  // on the pass after the write-back
  } cases[] = {
      {"past thing 2, on empty map", 260, {{270, kRow}, {300, 200}}, 1, Thing1At(300, 200), "Imp 90 3"},
      // The two then share a point, and the hit test finds the lower-numbered thing.
      {"thing 1 on thing 2's centre", 260, {{270, kRow}}, 1, Thing1At(270, kRow), "Imp 90 3"},
      {"thing 2 on thing 1's centre", 270, {{260, kRow}}, 2, Thing2At(260, kRow), "Imp 90 3"},
      {"over the hover label", 260, {{4, 12}}, 1, Thing1At(4, 12), "Imp 90 3"},
      {"at the top-left corner, over the carry label", 260, {{0, 0}}, 1, Thing1At(0, 0), "Imp 90 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", original);
    std::vector<ScriptEvent> script = CarriedThrough(c.carriedX, c.points);
    ClickAt(script, 3000, 0);
    script.push_back(KeyAt(4000, 27));
    ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Record(c.thing), c.record);
    ExpectOnlyRecordsChanged({c.thing});
    EXPECT_EQ(Session().hover.label, c.hover);
    EXPECT_EQ(Session().carry.label, "");
  }
}

TEST_F(EditLoopTest, TheLastCatalogueEntryIsListedButNeverNamedByTheLookups) {
  // The seal is entry 0, so that the last entry, 4, is a medikit (type 2012) of its own.
  const std::vector<CatalogueEntry> listed = {
      {185, 11, "Imp"}, {188, 11, "Former human"}, {243, 7, "Barrel"}, {220, 7, "Medikit"}};
  std::vector<CatalogueEntry> entries = {SealEntry({}, listed)};
  entries.insert(entries.end(), listed.begin(), listed.end());
  folder.Write("editor.dat", CatalogueText(entries));
  const int medikitX = 110, medikitY = 136;  // position 3

  struct Case {
    const char* what;
    std::vector<ScriptEvent> script;
    const char* hover;
    const char* carry;
    std::string record1;  // empty: the file stays as it was
  } cases[] = {
      {"retyped in place: the hover label asks CatalogueNameOf",
       [&] {
         std::vector<ScriptEvent> script;
         ClickOn(script, 500, 260, kRow, 1);
         ClickOn(script, 1500, medikitX, medikitY, 0);
         return script;
       }(),
       "Trash 90 123", "", Thing1At(260, kRow, 2012)},
      {"retyped while carried: the carry label takes the entry's own name",
       [&] {
         std::vector<ScriptEvent> script = CarriedThrough(260, {});
         ClickAt(script, 1500, 1);
         ClickOn(script, 2000, medikitX, medikitY, 0);
         return script;
       }(),
       "Imp 90 3", "Medikit 90 123", ""},
      {"retyped while carried, then dropped",
       [&] {
         std::vector<ScriptEvent> script = CarriedThrough(260, {});
         ClickAt(script, 1500, 1);
         ClickOn(script, 2000, medikitX, medikitY, 0);
         ClickOn(script, 3000, 300, 200, 0);
         return script;
       }(),
       "Trash 90 123", "", Thing1At(300, 200, 2012)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", original);
    c.script.push_back(KeyAt(5000, 27));
    ProgramResult result = RunProgram("1\n1\n", c.script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Session().hover.label, c.hover);
    EXPECT_EQ(Session().carry.label, c.carry);
    if (c.record1.empty()) {
      EXPECT_TRUE(folder.Read("doom.wad") == original);
    } else {
      EXPECT_EQ(Record(1), c.record1);
      ExpectOnlyRecordsChanged({1});
    }
  }
}

TEST_F(EditLoopTest, KeysPressedWhileThePickerIsOpenWaitForTheLoop) {
  // Keys queued while the picker is open: "x" and then ESC, before the barrel is chosen.
  struct Case {
    const char* what;
    bool carrying;
    std::string record1;  // empty: the file stays as it was
  } cases[] = {
      {"retyped in place: ESC ends after the retype is written", false, Thing1At(260, kRow, 2035)},
      {"retyped while carried: ESC ends before any drop", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", original);
    std::vector<ScriptEvent> script;
    if (c.carrying) {
      script = CarriedThrough(260, {});
      ClickAt(script, 1500, 1);
    } else {
      ClickOn(script, 1000, 260, kRow, 1);
    }
    script.push_back(KeyAt(1700, 'x'));
    script.push_back(KeyAt(1800, 27));
    ClickOn(script, 2000, 110, 126, 0);  // "Barrel"
    ClickOn(script, 3000, 300, 200, 0);  // a drop, had the loop still run
    ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
    EXPECT_GE(VirtualNowMs(), 2500u) << "the keys wait until the picker has closed";
    EXPECT_LT(VirtualNowMs(), 3000u) << "ended by the queued ESC";
    EXPECT_TRUE(result.console.ends_with("Quillmap was written by the Quillmap developers.\n\n")) << result.console;
    EXPECT_EQ(Session().carry.label, c.carrying ? "Barrel 90 123" : "");
    if (c.record1.empty()) {
      EXPECT_TRUE(folder.Read("doom.wad") == original);
    } else {
      EXPECT_EQ(Record(1), c.record1);
      ExpectOnlyRecordsChanged({1});
    }
  }
}
}  // namespace

namespace {
// The scene with thing 1, the imp at (260, kRow), given this angle and these flags.
std::string SceneWithThing1(const TempFolder& folder, int16_t angle, int16_t flags) {
  std::vector<ThingSpec> things = kSceneThings;
  things[4].angle = angle;
  things[4].flags = flags;
  WadBuilder wad;
  AddLevel(wad, "E1M1", things, kSceneLinedefs, kSceneVertices);
  return wad.WriteTo(folder);
}

std::vector<ScriptEvent> KeysAt(std::vector<ScriptEvent> script, uint32_t atMs, const std::string& keys) {
  for (char key : keys) script.push_back(KeyAt(atMs += 100, key));
  script.push_back(KeyAt(atMs + 1000, 27));
  return script;
}

TEST_F(EditLoopTest, AKeyInIdleRewritesTheFacingOrAFlagOfTheThingTheHoverLabelNames) {
  struct Case {
    int16_t angle, flags;
    const char* keys;
    int16_t newAngle, newFlags;
  } cases[] = {
      {0, 0x0C04, ",", 45, 0x0C04},     {0, 0x0C04, ".", 315, 0x0C04},   {45, 0x0C04, "<", 90, 0x0C04},
      {45, 0x0C04, ">", 0, 0x0C04},     {90, 0x0C04, ",", 135, 0x0C04},  {90, 0x0C04, ".", 45, 0x0C04},
      {359, 0x0C04, ",", 0, 0x0C04},    {359, 0x0C04, ".", 315, 0x0C04}, {10, 0x0C04, ",", 45, 0x0C04},
      {10, 0x0C04, ".", 0, 0x0C04},     {10, 0x0C04, ",,.", 45, 0x0C04},
      // Each bit on over a high byte and bits 32 to 128 that stay, then off again.
      {90, -0x20, "1", 90, -0x1F},      {90, -0x20, "2", 90, -0x1E},     {90, -0x20, "3", 90, -0x1C},
      {90, -0x20, "a", 90, -0x18},      {90, -0x20, "m", 90, -0x10},     {90, -1, "1", 90, -2},
      {90, -1, "2", 90, -3},            {90, -1, "3", 90, -5},           {90, -1, "a", 90, -9},
      {90, -1, "m", 90, -17},           {90, 0x0C04, "a3m1", 90, 0x0C19},
      // Other keys, and Shift with the property keys, are discarded.
      {90, 0x0C04, "xAM!", 90, 0x0C04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << ", flags " << c.flags << ", keys " << c.keys);
    original = SceneWithThing1(folder, c.angle, c.flags);
    ProgramResult result = RunProgram("1\n1\n", KeysAt({MoveAt(500, 260, kRow)}, 1000, c.keys));
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Record(1), ThingBytes({MapX(10), -3000, c.newAngle, 3001, c.newFlags}));
    ExpectOnlyRecordsChanged({1});
    EXPECT_EQ(Session().hover.label, ThingLabel("Imp", c.newAngle, static_cast<uint8_t>(c.newFlags)));
  }
}

TEST_F(EditLoopTest, AKeyWithNoThingUnderThePointerWritesNothing) {
  ProgramResult result = RunProgram("1\n1\n", KeysAt({MoveAt(500, 400, 400)}, 1000, ",.123am"));
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_TRUE(folder.Read("doom.wad") == original);
  EXPECT_EQ(Session().hover.label, "nothing");
}

TEST_F(EditLoopTest, KeysOnACarriedThingShowInItsLabelAndAreWrittenWithItsDrop) {
  struct Case {
    const char* what;
    bool retype;  // to a barrel, before the keys
    const char* carry;
    std::string record;
  } cases[] = {
      {"moved", false, "Imp 45 13 A", ThingBytes({UnprojectedX(300), UnprojectedY(200), 45, 3001, 0x0C0D})},
      // The retype sets every skill and clears the rest; the keys switch from there.
      {"retyped, then moved", true, "Barrel 45 23 A", ThingBytes({UnprojectedX(300), UnprojectedY(200), 45, 2035, 0x0C0E})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", original);
    std::vector<ScriptEvent> script = CarriedThrough(260, {});
    if (c.retype) {
      ClickAt(script, 1500, 1);
      ClickOn(script, 2000, 110, 126, 0);  // "Barrel"
    }
    script = KeysAt(script, 3000, ".a1");
    // Look at the label while the thing is still carried.
    std::vector<ScriptEvent> carried(script.begin(), script.end() - 1);
    RunProgram("1\n1\n", carried);
    EXPECT_EQ(Session().carry.label, c.carry);
    EXPECT_TRUE(folder.Read("doom.wad") == original) << "nothing is written before the drop";

    script.pop_back();
    ClickOn(script, 4000, 300, 200, 0);
    script.push_back(KeyAt(5000, 27));
    ProgramResult result = RunProgram("1\n1\n", script);
    ASSERT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(Record(1), c.record);
    ExpectOnlyRecordsChanged({1});
  }
}
}  // namespace

namespace {
TEST_F(EditLoopTest, ALumpStoredOutOfDirectoryOrderEndsAtItsOwnSize) {
  // Stored: THINGS, then SIDEDEFS holding what looks like an imp at column 40,
  // then LINEDEFS and VERTEXES. The directory names LINEDEFS right after THINGS.
  const std::string things = ThingsLump(kSceneThings);
  const std::string sidedefs = ThingBytes({MapX(40), -3000, 0, 3001, 7}) + std::string(20, 's');
  const std::string linedefs = LinedefsLump(kSceneLinedefs);
  const std::string vertexes = VertexesLump(kSceneVertices);
  WadBuilder stored;
  stored.Lump("DATA", things + sidedefs + linedefs + vertexes);
  stored.Build();
  const int32_t at = stored.LumpStart(0);
  const auto size = [](const std::string& lump) { return static_cast<int32_t>(lump.size()); };
  const int32_t sidedefsAt = at + size(things), linedefsAt = sidedefsAt + size(sidedefs);
  const int32_t vertexesAt = linedefsAt + size(linedefs);
  WadBuilder wad;
  wad.Lump("DATA", things + sidedefs + linedefs + vertexes);
  wad.RawEntry(at, 0, "E1M1").RawEntry(at, size(things), "THINGS").RawEntry(linedefsAt, size(linedefs), "LINEDEFS");
  wad.RawEntry(sidedefsAt, size(sidedefs), "SIDEDEFS").RawEntry(vertexesAt, size(vertexes), "VERTEXES");
  wad.RawEntry(vertexesAt + size(vertexes), 0, "SEGS");
  original = wad.WriteTo(folder);
  thingsStart = at;

  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 290, kRow, 0);  // where the bytes of SIDEDEFS would be drawn
  ClickOn(script, 1500, 300, 200, 0);
  ClickOn(script, 2500, 260, kRow, 0);  // thing 1
  ClickOn(script, 3500, 300, 220, 0);
  script.push_back(KeyAt(4500, 27));
  ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(Level().thingCount, 3);
  EXPECT_FALSE(CrossAt(290, kRow, 15)) << "SIDEDEFS is not drawn as a thing";
  EXPECT_TRUE(CrossAt(270, kRow, 15));
  EXPECT_EQ(Record(1), Thing1At(300, 220));
  ExpectOnlyRecordsChanged({1});
}
}  // namespace

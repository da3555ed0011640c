// The check of a level's things: one built level per rule, with the smallest
// case that trips it and a near miss that must not; the counts; hostile levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check/check_report.h"
#include "check/level_check.h"
#include "platform/binfile.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/level_lumps.h"

namespace {
// Bits for the flags field of a LinedefSpec. The cases below lay a line with one of them through
// an imp's square, and one with the second bit through an item's square, where no problem may be
// reported.
constexpr uint16_t kBlocksEverything = 1, kBlocksMonsters = 2;

// A square room of one sector, 0 to 512 each way, walls one-sided and facing in;
// the four player starts and four deathmatch starts along two of its walls.
SidedLevelSpec Room() {
  SidedLevelSpec room;
  // The corners run clockwise, so the room lies on the right side of each wall. Wall 0 climbs from
  // (0, 0) to (0, 512) and has the larger x, the inside, on its right. Reversing the order would
  // turn the one-sided walls to face out.
  room.vertices = {{0, 0}, {0, 512}, {512, 512}, {512, 0}};
  room.linedefs = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  // Player starts become records 0 to 3 and deathmatch starts records 4 to 7, so the first thing a
  // test appends is record 8. All stand at least 60 units from the walls and from one another, far
  // enough to trip no overlap rule, and flags 7 sets the three skill bits.
  for (int16_t player = 1; player <= 4; ++player) room.things.push_back({static_cast<int16_t>(60 * player), 60, 90, player, 7});
  for (int16_t i = 1; i <= 4; ++i) room.things.push_back({static_cast<int16_t>(60 * i), 450, 270, 11, 7});
  return room;
}

// The built file's first level, read as the command-line program reads it.
LevelData ReadBuiltLevel(const WadBuilder& built) {
  TempFolder folder;
  WadBuilder wad = built;
  wad.WriteTo(folder, "level.wad");
  BinaryFile file;
  // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void. A
  // failure here therefore doesn't stop the caller, which goes on with whatever level was filled
  // in.
  EXPECT_EQ(FileOpenReadOnly(file, folder.File("level.wad")), 0);
  WadDirectory directory;
  EXPECT_EQ(ReadWadDirectory(file, directory), "");
  LevelData level;
  EXPECT_EQ(ReadLevelData(file, directory, 0, level), "");
  // Closed before the function ends, since the folder holding the file goes out of scope there.
  // The returned level is used after both are gone.
  FileClose(file);
  return level;
}

// The level's check, read from a built file.
LevelCheck CheckBuilt(const std::string& marker, const SidedLevelSpec& built) {
  WadBuilder wad;
  AddSidedLevel(wad, marker, built);
  // The marker also picks the game: a name such as MAP01 has the things judged by Doom II's rules,
  // and E1M1 by DOOM's.
  return CheckLevel(ReadBuiltLevel(wad), marker.starts_with("MAP"));
}

// "rule" for the level's own problems, "rule@record" for a thing's.
std::vector<std::string> Found(const LevelCheck& check) {
  std::vector<std::string> found;
  // The order of the problems is kept, so a comparison with an expected list also pins the order
  // in which the check reports them. The detail text is dropped.
  for (const CheckProblem& p : check.problems) {
    found.push_back(std::string(RuleId(p.rule)) + (p.ofThing ? "@" + std::to_string(p.record) : ""));
  }
  return found;
}

// The baseline for the cases that follow: as the bare room reports nothing, a problem in a changed
// room comes from the change.
TEST(LevelCheck, TheRoomItselfHasNoProblem) { EXPECT_EQ(Found(CheckBuilt("E1M1", Room())), std::vector<std::string>{}); }

// Each case adds things (records 8 on) or lines to the room, or takes things away.
struct Case {
  const char* what;
  std::vector<ThingSpec> added;
  // Record numbers here count after the removals. With record 0 taken out, the first added thing
  // is record 7, not 8.
  std::vector<std::string> expected;
  // Vertices 4 and 5, which these lines may name, are put into the level by the loop below and
  // exist only in a case that has lines.
  std::vector<LinedefSpec> lines = {};
  // Must be in ascending order, because the loop erases from the back of this list to its front.
  std::vector<size_t> removed = {};  // records of the room taken out
  const char* marker = "E1M1";
};

TEST(LevelCheck, EachRuleTripsOnItsSmallestCaseAndNotOnItsNearMiss) {
  const ThingSpec imp{256, 256, 0, 3001, 7};
  // Near misses sit on the boundary. An imp reaches 20 units from its centre, so at x=10 it
  // crosses the wall at x=0 and at x=20 it just touches it. Barrels reach 10, so centres 20 apart
  // touch and 10 apart overlap. Overlap also needs a shared skill and mode: 0x10 keeps a thing out
  // of single player, 0x20 out of deathmatch and 0x40 out of co-op, so 0x10 and 0x20 | 0x40 never
  // meet until 0x100 cancels the latter two.
  const Case cases[] = {
      {"an unknown type", {{256, 256, 0, 9999, 7}}, {"unknown-type@8"}},
      {"an unknown type that never spawns is only that", {{256, 256, 0, 9999, 0}}, {"never-spawns@8"}},
      {"a Doom II monster in a DOOM level", {{256, 256, 0, 68, 7}}, {"doom2-thing@8"}},
      {"a Doom II monster in a Doom II level", {{256, 256, 0, 68, 7}}, {}, {}, {}, "MAP01"},
      {"Doom II's other types are unknown in a DOOM level", {{256, 256, 0, 82, 7}}, {"unknown-type@8"}},
      {"no player 1 start", {}, {"no-player-1-start"}, {}, {0}},
      {"a player 1 start after the Doom II monster is never read",
       {{256, 256, 0, 68, 7}, {300, 300, 0, 1, 7}}, {"no-player-1-start", "doom2-thing@7"}, {}, {0}},
      {"no start for players 3 and 4", {}, {"no-coop-start"}, {}, {2, 3}},
      {"three deathmatch starts", {}, {"deathmatch-starts"}, {}, {7}},
      {"eleven deathmatch starts",
       {{300, 350, 0, 11, 7}, {340, 350, 0, 11, 7}, {380, 350, 0, 11, 7}, {420, 350, 0, 11, 7},
        {300, 300, 0, 11, 7}, {340, 300, 0, 11, 7}, {380, 300, 0, 11, 7}},
       {"deathmatch-starts"}},
      {"ten deathmatch starts",
       {{300, 350, 0, 11, 7}, {340, 350, 0, 11, 7}, {380, 350, 0, 11, 7}, {420, 350, 0, 11, 7},
        {300, 300, 0, 11, 7}, {340, 300, 0, 11, 7}},
       {}},
      {"a thing beyond the walls", {{600, 256, 0, 2011, 7}}, {"outside-map@8"}},
      {"a thing just inside the walls", {{510, 256, 0, 2011, 7}}, {}},
      {"a thing on the far side of a line with no left side",
       {{200, 256, 0, 2011, 7}}, {"outside-map@8"}, {{4, 5}}},
      {"a thing on the near side of that line", {{300, 256, 0, 2011, 7}}, {}, {{4, 5}}},
      {"a monster whose square crosses a wall", {{10, 256, 0, 3001, 7}}, {"stuck-in-wall@8"}},
      {"a monster whose square touches a wall", {{20, 256, 0, 3001, 7}}, {}},
      {"a player start in a wall", {{400, 8, 90, 2, 7}}, {"stuck-in-wall@7"}, {}, {1}},
      {"a monster across a line that blocks monsters",
       {imp}, {"stuck-in-wall@8"}, {{4, 5, kBlocksMonsters, 0, 0}}},
      {"an item across a line that blocks only monsters",
       {{256, 256, 0, 2011, 7}}, {}, {{4, 5, kBlocksMonsters, 0, 0}}},
      {"a monster across a line that blocks everything",
       {imp}, {"stuck-in-wall@8"}, {{4, 5, kBlocksEverything, 0, 0}}},
      {"a monster across a two-sided line", {imp}, {}, {{4, 5, 0, 0, 0}}},
      {"a lamp in a wall is not stuck", {{4, 256, 0, 2028, 7}}, {}},
      {"two barrels that overlap", {{300, 300, 0, 2035, 7}, {310, 305, 0, 2035, 7}}, {"stuck-in-thing@9"}},
      {"two barrels side by side", {{300, 300, 0, 2035, 7}, {320, 300, 0, 2035, 7}}, {}},
      {"two overlapping barrels of different skills", {{300, 300, 0, 2035, 1}, {310, 300, 0, 2035, 4}}, {}},
      {"two overlapping barrels of different modes",
       {{300, 300, 0, 2035, 7 | 0x10}, {310, 300, 0, 2035, 7 | 0x20 | 0x40}}, {}},
      {"0x100 takes the later ports' bits away",
       {{300, 300, 0, 2035, 7 | 0x10}, {310, 300, 0, 2035, 7 | 0x20 | 0x40 | 0x100}}, {"stuck-in-thing@9"}},
      {"an item overlapping a barrel", {{300, 300, 0, 2035, 7}, {310, 300, 0, 2011, 7}}, {}},
      {"no skill bit", {{256, 256, 0, 2011, 0}}, {"never-spawns@8"}},
      {"multiplayer only, and out of co-op and deathmatch", {{256, 256, 0, 2011, 7 | 0x10 | 0x20 | 0x40}}, {"never-spawns@8"}},
      {"out of co-op and deathmatch only", {{256, 256, 0, 2011, 7 | 0x20 | 0x40}}, {}},
      {"an angle of 30", {{256, 256, 30, 3001, 7}}, {"angle-off-step@8"}},
      {"angles of 45 and -90", {{256, 256, 45, 3001, 7}, {256, 356, -90, 3001, 7}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SidedLevelSpec level = Room();
    // Erasing from the highest record down keeps the remaining indices valid. For {2, 3}, record 3
    // goes first and 2 is still the player 3 start; the other way round, the second erase would
    // hit the first deathmatch start.
    for (auto r = c.removed.rbegin(); r != c.removed.rend(); ++r) level.things.erase(level.things.begin() + static_cast<long>(*r));
    level.things.insert(level.things.end(), c.added.begin(), c.added.end());
    // These become vertices 4 and 5, a vertical line at x=256 through the middle of the room.
    // Drawn upwards, it has x=300 on its right side and x=200 on its left.
    if (!c.lines.empty()) level.vertices.insert(level.vertices.end(), {{256, 200}, {256, 300}});
    level.linedefs.insert(level.linedefs.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Found(CheckBuilt(c.marker, level)), c.expected);
  }
}

TEST(LevelCheck, ARuleThatCannotDecideSaysSoOnAHostileLevel) {
  struct Hostile {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing; each changes the
    // level it is handed.
    void (*spoil)(SidedLevelSpec&);
  } hostile[] = {
      {"a line to a vertex the level lacks", [](SidedLevelSpec& l) { l.linedefs.push_back({0, 999}); }},
      {"a line naming a sidedef the level lacks", [](SidedLevelSpec& l) { l.linedefs[0].right = 7; }},
      {"a sidedef naming a sector the level lacks", [](SidedLevelSpec& l) { l.sideSectors = {3}; }},
      {"no sectors", [](SidedLevelSpec& l) { l.sectorCount = 0; }},
      {"no lines", [](SidedLevelSpec& l) { l.linedefs.clear(); }},
  };
  for (const Hostile& h : hostile) {
    SCOPED_TRACE(h.what);
    SidedLevelSpec level = Room();
    // This imp stands beyond the walls at 512, so the outside-map rule would name it as record 8
    // if it could decide. Its absence from the result shows that no verdict is guessed from broken
    // geometry.
    level.things.push_back({600, 600, 0, 3001, 7});
    h.spoil(level);
    // Two entries without "@", so they belong to the level and not to a thing: one for each rule
    // that had to give up. The other rules still run and find nothing.
    EXPECT_EQ(Found(CheckBuilt("E1M1", level)), (std::vector<std::string>{"cannot-decide", "cannot-decide"}));
  }
}

TEST(LevelCheck, AMissingOrRaggedLumpIsNamed) {
  SidedLevelSpec room = Room();
  WadBuilder wad;
  // The extra bytes leave an incomplete record at the end: eight things of 10 bytes plus 3 make 83
  // bytes. SIDEDEFS and SECTORS are left out altogether.
  wad.Lump("E1M1", "")
      .Lump("THINGS", ThingsLump(room.things) + "xyz")
      .Lump("LINEDEFS", LinedefsLump(room.linedefs))
      .Lump("VERTEXES", VertexesLump(room.vertices) + "q");
  const LevelData level = ReadBuiltLevel(wad);
  // Stops here if an expectation inside ReadBuiltLevel failed, as those don't end the test
  // themselves and the checks below would only repeat the trouble.
  ASSERT_FALSE(::testing::Test::HasFailure()) << "the file opens and its level reads";
  // The whole records before the ragged end are still read.
  EXPECT_EQ(level.things.size(), 8u);
  EXPECT_EQ(level.missing, (std::vector<std::string>{"SIDEDEFS", "SECTORS"}));
  EXPECT_EQ(level.ragged, (std::vector<std::string>{"THINGS", "VERTEXES"}));
  const LevelCheck check = CheckLevel(level, false);
  // Fatal, because the next line indexes the first problem.
  ASSERT_EQ(Found(check), (std::vector<std::string>{"cannot-decide", "cannot-decide"}));
  // With two lumps missing, the reason names the first of them.
  EXPECT_EQ(check.problems[0].detail, "outside the map: the level has no SIDEDEFS");
}

TEST(LevelCheck, AFileThatIsNoGameFileIsRefusedWithItsReason) {
  TempFolder folder;
  // Each file passes the tests before the one it is meant to fail. "ZWAD" is padded to the full
  // 12-byte header so that length isn't the complaint. The last file holds a complete 16-byte
  // entry, 28 bytes in all, whose lump claims 1000 bytes from offset 0. Its name is built with an
  // explicit length, as a plain literal would end at the first zero byte.
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"too short", "PWAD", "it is too short for a game file's header"},
      {"another kind", "ZWAD" + std::string(8, '\0'), "it does not begin with IWAD or PWAD"},
      {"a directory past the end", "PWAD" + Le32(1) + Le32(12), "its directory lies outside the file"},
      {"a negative count", "PWAD" + Le32(-1) + Le32(12), "its directory lies outside the file"},
      {"a lump past the end", "PWAD" + Le32(1) + Le32(12) + Le32(0) + Le32(1000) + std::string("THINGS\0\0", 8),
       "its directory entry 0 points outside the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("bad.wad", c.bytes);
    BinaryFile file;
    // Opening succeeds even for these files; the refusal comes from reading the directory.
    ASSERT_EQ(FileOpenReadOnly(file, folder.File("bad.wad")), 0);
    WadDirectory directory;
    EXPECT_EQ(ReadWadDirectory(file, directory), c.reason);
    // The next case writes the same file name again, so this handle is released first.
    FileClose(file);
  }
}

TEST(LevelCheck, CountsFollowSkillsModesAndTheEngineStop) {
  SidedLevelSpec level = Room();
  level.things.insert(level.things.end(), {
                                              {100, 200, 0, 3001, 1},             // an imp at skills 1-2
                                              {140, 200, 0, 3001, 2 | 4},         // skills 3 to 5
                                              {180, 200, 0, 3001, 7 | 0x10},      // in multiplayer only
                                              {220, 200, 0, 3001, 7 | 0x80},      // friendly: not to be killed
                                              {260, 200, 0, 2013, 7 | 0x20},      // a soul sphere, not in deathmatch
                                              {300, 200, 0, 2013, 7 | 0x40 | 0x100},  // 0x100: the bit is ignored
                                              {340, 200, 0, 68, 7},               // the engine stops here
                                              {380, 200, 0, 3001, 7},
                                          });
  // For skills 1-2, the first imp counts in all three modes and the 0x10 one in co-op and
  // deathmatch, giving 1, 2, 2. From skill 3 on, the second imp takes the first one's place. The
  // friendly imp and the one after type 68 add nothing.
  const CheckCounts counts = CheckBuilt("E1M1", level).counts;
  // skill group, then single player, co-op, deathmatch
  const int32_t monsters[3][3] = {{1, 2, 2}, {1, 2, 2}, {1, 2, 2}};
  // The first sphere misses deathmatch; the second counts everywhere because 0x100 voids its 0x40.
  // That gives 2, 2, 1.
  const int32_t items[3][3] = {{2, 2, 1}, {2, 2, 1}, {2, 2, 1}};
  for (int g = 0; g < kSkillGroups; ++g) {
    for (int m = 0; m < kModeCount; ++m) {
      SCOPED_TRACE(std::string(SkillGroupName(g)) + " " + ModeName(m));
      EXPECT_EQ(counts.monsters[g][m], monsters[g][m]);
      EXPECT_EQ(counts.items[g][m], items[g][m]);
    }
  }
  // The tally by type is wider than the monster counts: it takes in the friendly imp and the one
  // past the engine stop, so five imps and not three.
  EXPECT_EQ(counts.types.at(3001), 5);
  EXPECT_EQ(counts.types.at(68), 1);
}

TEST(LevelCheck, TheReportHasOneStableLinePerProblemAndTheCounts) {
  SidedLevelSpec level = Room();
  level.things.push_back({10, 256, 0, 3001, 7});
  level.things.push_back({300, 300, 0, 2035, 7});
  level.things.push_back({310, 300, 0, 2035, 7});
  // Removing the player 1 start last shifts the three new things down from records 8, 9 and 10 to
  // 7, 8 and 9, the numbers the report shows.
  level.things.erase(level.things.begin());
  const LevelCheck check = CheckBuilt("E1M1", level);
  // The barrel's name contains quotes on purpose: the report must escape them with backslashes to
  // keep the name field readable.
  const std::vector<std::string> lines =
      ReportLines("E1M1", check, [](int32_t type) { return type == 3001 ? std::string("Imp") : std::string("Barrel \"B\""); });
  // Three problem lines and six count lines. Whatever stands between these and the summary isn't
  // compared.
  const std::vector<std::string> head(lines.begin(), lines.begin() + 9);
  EXPECT_EQ(head, (std::vector<std::string>{
                      "E1M1 error no-player-1-start",
                      "E1M1 warning stuck-in-wall record=7 type=3001 name=\"Imp\" x=10 y=256 line=0",
                      "E1M1 warning stuck-in-thing record=9 type=2035 name=\"Barrel \\\"B\\\"\" x=310 y=300 with-record=8",
                      "E1M1 monsters skill=1-2 single=1 coop=1 deathmatch=1",
                      "E1M1 monsters skill=3 single=1 coop=1 deathmatch=1",
                      "E1M1 monsters skill=4-5 single=1 coop=1 deathmatch=1",
                      "E1M1 items skill=1-2 single=0 coop=0 deathmatch=0",
                      "E1M1 items skill=3 single=0 coop=0 deathmatch=0",
                      "E1M1 items skill=4-5 single=0 coop=0 deathmatch=0",
                  }));
  EXPECT_EQ(lines.back(), "E1M1 summary errors=1 warnings=2 notes=0");
}
}  // namespace

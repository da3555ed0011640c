// The check of a level's things as the engine will meet them, and their counts
// by skill and mode. Reads only the decoded level; never fails on a hostile one:
// a rule that cannot decide says so in a problem of its own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "wad/level_lumps.h"
#include "wad/thing.h"

enum class CheckRule : uint8_t {
  UnknownType,
  DoomTwoThing,
  NoPlayerOneStart,
  NoCoopStarts,
  DeathmatchStarts,
  OutsideMap,
  StuckInWall,
  StuckInThing,
  NeverSpawns,
  AngleOffStep,
  CannotDecide,
};
inline constexpr int kCheckRules = static_cast<int>(CheckRule::CannotDecide) + 1;

enum class Severity : uint8_t { Error, Warning, Note };

struct CheckProblem {
  CheckRule rule = CheckRule::CannotDecide;
  Severity severity = Severity::Warning;
  bool ofThing = false;  // false: the level's own (no start, a rule that cannot decide)
  Thing thing{};
  int32_t record = -1;       // the thing's record in the lump, from 0
  int32_t line = -1;         // the line it concerns, from 0
  int32_t otherRecord = -1;  // the thing it concerns
  std::string detail;        // more words, or ""
};

// Skill groups share a bit: 1 and 2, 3, then 4 and 5.
inline constexpr int kSkillGroups = 3;
// Single player, co-op, deathmatch.
inline constexpr int kModeCount = 3;
struct CheckCounts {
  int32_t monsters[kSkillGroups][kModeCount]{};  // counted for the kill percentage
  int32_t items[kSkillGroups][kModeCount]{};     // counted for the item percentage
  std::map<int32_t, int32_t> types;              // records of each type
};

struct LevelCheck {
  std::vector<CheckProblem> problems;  // by record, the level's own first
  CheckCounts counts;
};

// The check of the level's things, lines, sides and sectors; doomTwoLevel for a
// MAPxx level, whose game knows Doom II's types.
LevelCheck CheckLevel(const LevelData& level, bool doomTwoLevel);

Severity SeverityOf(CheckRule rule);
// "outside-map": the word a script matches.
const char* RuleId(CheckRule rule);
// "outside the map": the words a user reads.
const char* RuleWords(CheckRule rule);
const char* SeverityWord(Severity severity);
const char* SkillGroupName(int group);  // "1-2", "3", "4-5"
const char* ModeName(int mode);         // "single", "coop", "deathmatch"

/*
 * Judges a level's things one by one, then against each other and against the lines, and counts
 * them by skill and mode. CheckLevel makes one pass that gathers two sets: the things of a known
 * type, and those read before the first refused type. Starts and counts use only what is read;
 * walls and pairs use every thing of a known type. Problems of the level and of its things are
 * kept apart until the end, when the latter are sorted and put after the former. GeometryFault
 * must pass before the grid is built, since the grid follows indexes unchecked.
 */
#include "check/level_check.h"

#include <algorithm>
#include <array>

#include "check/line_grid.h"
#include "format/thing_table.h"
#include "wad/records.h"
#include "wad/thing_flags.h"

namespace {
// The line flags that stop a move.
constexpr uint16_t kBlocksEverything = 1, kBlocksMonsters = 2;
constexpr int32_t kDeathmatchStartType = 11;
// Both ends are allowed: 4 and 10 starts pass, 3 and 11 are reported. The messages in CheckStarts
// spell the two numbers out, so they must change together.
constexpr int32_t kFewestDeathmatchStarts = 4, kMostDeathmatchStarts = 10;
constexpr int32_t kLostSoulType = 3006;  // a monster the kill count leaves out
// The first game's engine stops reading a level's things at the first of these.
constexpr int32_t kRefusedDoomTwoMonsters[] = {64, 65, 66, 67, 68, 69, 71, 84, 88, 89};
// What the geometric rules may spend on one level; a normal level needs a small part.
constexpr int64_t kCheckBudget = 400'000'000;
// Pairs are looked for among at most this many things; beyond, the rule cannot decide.
constexpr size_t kMostPairedThings = 1 << 17;

struct Rule {
  CheckRule rule;
  Severity severity;
  const char* id;
  const char* words;
};
// RuleOf uses the value of CheckRule as the index, so the entries must stand in the order of the
// enum.
constexpr Rule kRules[] = {
    {CheckRule::UnknownType, Severity::Error, "unknown-type", "not a thing of this game"},
    {CheckRule::DoomTwoThing, Severity::Error, "doom2-thing", "a Doom II thing: no thing after it spawns"},
    {CheckRule::NoPlayerOneStart, Severity::Error, "no-player-1-start", "no player 1 start"},
    {CheckRule::NoCoopStarts, Severity::Warning, "no-coop-start", "no start for a co-op player"},
    {CheckRule::DeathmatchStarts, Severity::Warning, "deathmatch-starts", "deathmatch starts"},
    {CheckRule::OutsideMap, Severity::Error, "outside-map", "outside the map"},
    {CheckRule::StuckInWall, Severity::Warning, "stuck-in-wall", "stuck in a wall"},
    {CheckRule::StuckInThing, Severity::Warning, "stuck-in-thing", "stuck in another thing"},
    {CheckRule::NeverSpawns, Severity::Warning, "never-spawns", "never spawns"},
    {CheckRule::AngleOffStep, Severity::Note, "angle-off-step", "angle not a multiple of 45"},
    {CheckRule::CannotDecide, Severity::Warning, "cannot-decide", "a rule cannot decide"},
};
// Catches a missing or an extra entry, but not two entries that have changed places.
static_assert(std::size(kRules) == kCheckRules);

const Rule& RuleOf(CheckRule rule) { return kRules[static_cast<int>(rule)]; }

// Reports and the final sort go by this record. CheckPairs compares the raw numbers, which gives
// the same order because the two differ by a constant.
int32_t RecordOf(const Thing& thing) { return thing.number + kReservedThings - 1; }

// Wider than the test in Count, which asks for kCountKill alone: a lost soul can be stuck in a
// wall.
bool IsMonster(const ThingSize& size) { return (size.kinds & kCountKill) != 0 || size.type == kLostSoulType; }

// The skill bits and modes a thing appears in. Starts appear at every skill.
struct Appearance {
  uint8_t skills;
  uint8_t modes;
};
// Starts ignore their own flags, so a start with no skill bit set still appears. Any other thing
// takes both masks from its flags, and a mask of 0 means that it never appears.
Appearance AppearanceOf(const Thing& thing, const ThingSize& size) {
  if (size.kinds & kPlayerStart) return {kAllSkills, static_cast<uint8_t>(thing.type == kPlayerOneStart ? kSinglePlayer | kCoop : kCoop)};
  if (size.kinds & kDeathmatchStart) return {kAllSkills, kDeathmatch};
  uint8_t modes = ModesOfFlags(thing.flags);
  // This can leave no mode at all: a thing flagged for deathmatch alone ends with modes 0, and
  // CheckLevel reports it as never spawning.
  if (size.kinds & kNotInDeathmatch) modes &= static_cast<uint8_t>(~kDeathmatch);
  return {static_cast<uint8_t>(thing.flags & kAllSkills), modes};
}

CheckProblem ThingProblem(CheckRule rule, const Thing& thing, std::string detail = "") {
  CheckProblem problem;
  problem.rule = rule;
  problem.severity = SeverityOf(rule);
  problem.ofThing = true;
  problem.thing = thing;
  problem.record = RecordOf(thing);
  problem.detail = std::move(detail);
  return problem;
}
// Leaves ofThing false and record at -1, which marks the problem as the level's own.
CheckProblem LevelProblem(CheckRule rule, std::string detail) {
  CheckProblem problem;
  problem.rule = rule;
  problem.severity = SeverityOf(rule);
  problem.detail = std::move(detail);
  return problem;
}

// Why the lines, sides and sectors cannot be trusted, or "".
std::string GeometryFault(const LevelData& level) {
  // The lumps are tested first, so that a missing or cut one is named itself instead of showing up
  // as a bad index further down.
  for (const char* lump : {"LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"}) {
    if (std::find(level.missing.begin(), level.missing.end(), lump) != level.missing.end()) {
      return std::string("the level has no ") + lump;
    }
    if (std::find(level.ragged.begin(), level.ragged.end(), lump) != level.ragged.end()) {
      return std::string(lump) + " is not a whole number of records";
    }
  }
  if (level.lines.empty()) return "the level has no lines";
  // BuildLineGrid reads vertices[line.start] with no check of its own, so each index is tested
  // here. An index equal to the size is already out of range: of 4 vertices, 3 is the last.
  for (size_t n = 0; n < level.lines.size(); ++n) {
    const LevelLine& line = level.lines[n];
    if (line.start >= level.vertices.size() || line.end >= level.vertices.size()) {
      return "line " + std::to_string(n) + " names a vertex the level lacks";
    }
    for (const uint16_t side : {line.right, line.left}) {
      // kNoSide marks an absent side and is no index, so it has to be let through before the
      // comparison.
      if (side != kNoSide && side >= level.sideSectors.size()) {
        return "line " + std::to_string(n) + " names a sidedef the level lacks";
      }
    }
  }
  for (size_t s = 0; s < level.sideSectors.size(); ++s) {
    if (level.sideSectors[s] >= level.sectorCount) return "sidedef " + std::to_string(s) + " names a sector the level lacks";
  }
  return "";
}

// Borrows both: thing points into level.things, which must not change while a Known is in use.
// Neither pointer is null, because CheckLevel drops a type without a size before it makes one.
struct Known {
  const Thing* thing;
  const ThingSize* size;
};

// Only loaded, the things before the first refused type, decides what is present. The full list
// serves to tell a start that is absent from one that comes too late.
void CheckStarts(const std::vector<Thing>& loaded, const std::vector<Thing>& all, std::vector<CheckProblem>& out) {
  // Indexed by the player number itself, so slot 0 stays unused.
  std::array<bool, 5> present{};
  int32_t deathmatchStarts = 0;
  for (const Thing& thing : loaded) {
    if (thing.type >= 1 && thing.type <= 4) present[static_cast<size_t>(thing.type)] = true;
    if (thing.type == kDeathmatchStartType) ++deathmatchStarts;
  }
  if (!present[1]) {
    const bool unread = std::any_of(all.begin(), all.end(), [](const Thing& t) { return t.type == kPlayerOneStart; });
    out.push_back(LevelProblem(CheckRule::NoPlayerOneStart, unread ? "the one there comes after the Doom II thing" : ""));
  }
  std::string missing;
  // One problem names all the missing players: with starts for 1 and 3 only, the detail reads
  // "none for player 2, 4".
  for (int player = 2; player <= 4; ++player) {
    if (!present[static_cast<size_t>(player)]) missing += (missing.empty() ? "" : ", ") + std::to_string(player);
  }
  if (!missing.empty()) out.push_back(LevelProblem(CheckRule::NoCoopStarts, "none for player " + missing));
  if (deathmatchStarts < kFewestDeathmatchStarts) {
    out.push_back(LevelProblem(CheckRule::DeathmatchStarts,
                               std::to_string(deathmatchStarts) + ", and a deathmatch game needs 4"));
  } else if (deathmatchStarts > kMostDeathmatchStarts) {
    out.push_back(LevelProblem(CheckRule::DeathmatchStarts,
                               std::to_string(deathmatchStarts) + ", and only the first 10 are used"));
  }
}

// A thing adds one to each pair of skill group and mode it appears in: skills 6 with two mode bits
// set adds to groups 1 and 2 under both modes, four cells in all.
void Count(const std::vector<Known>& loaded, CheckCounts& counts) {
  for (const Known& known : loaded) {
    const Appearance appears = AppearanceOf(*known.thing, *known.size);
    const bool friendly = (PortFlagsOf(known.thing->flags) & kFriendly) != 0;
    const bool monster = (known.size->kinds & kCountKill) != 0 && !friendly;  // friends are not to be killed
    const bool item = (known.size->kinds & kCountItem) != 0;
    if (!monster && !item) continue;
    for (int group = 0; group < kSkillGroups; ++group) {
      if ((appears.skills & (1 << group)) == 0) continue;
      // Bit n of the mask is column n of the table, so the mode bits must keep the order of
      // ModeName.
      for (int mode = 0; mode < kModeCount; ++mode) {
        if ((appears.modes & (1 << mode)) == 0) continue;
        if (monster) ++counts.monsters[group][mode];
        if (item) ++counts.items[group][mode];
      }
    }
  }
}

// One pass settles both geometric rules. A thing found outside the map is not tested against
// walls, so it gets one of the two problems at most.
void CheckGeometry(const LevelData& level, const std::vector<Known>& known, std::vector<CheckProblem>& out,
                   std::vector<CheckProblem>& levelOut) {
  if (const std::string fault = GeometryFault(level); !fault.empty()) {
    // Both rules rest on the same lines, so both are reported as undecided and no grid is built.
    levelOut.push_back(LevelProblem(CheckRule::CannotDecide, std::string(RuleWords(CheckRule::OutsideMap)) + ": " + fault));
    levelOut.push_back(LevelProblem(CheckRule::CannotDecide, std::string(RuleWords(CheckRule::StuckInWall)) + ": " + fault));
    return;
  }
  std::vector<int32_t> points;
  points.reserve(known.size() * 2);
  // The things widen the grid, so that one far from all lines starts its search in its true cell
  // and not in a clamped one.
  for (const Known& k : known) points.insert(points.end(), {k.thing->x, k.thing->y});
  LineGrid grid = BuildLineGrid(level, points);
  // One budget serves all the things together. Once it is spent the later things go unjudged,
  // while the problems already found stay.
  CheckBudget budget{kCheckBudget};
  bool outOfBudget = false;
  for (const Known& k : known) {
    const Thing& thing = *k.thing;
    const NearestLine nearest = FindNearestLine(grid, thing.x, thing.y, budget);
    // Has to come before the test of nearest.line, which is -1 both when there is no usable line
    // and when the budget ran out.
    if (budget.left < 0) {
      outOfBudget = true;
      break;
    }
    if (nearest.line < 0) continue;
    const LevelLine& line = level.lines[static_cast<size_t>(nearest.line)];
    // The thing is inside when the nearest line has a side facing it. With a right side only, a
    // thing to the right is inside and one to the left is outside. A point exactly on the line
    // faces neither way, so either side will do.
    const uint16_t facing = nearest.onRight ? line.right : line.left;
    const bool inside = facing != kNoSide || (nearest.onLine && (line.right != kNoSide || line.left != kNoSide));
    if (!inside) {
      CheckProblem problem = ThingProblem(CheckRule::OutsideMap, thing);
      problem.line = nearest.line;
      out.push_back(problem);
      continue;
    }
    const bool player = (k.size->kinds & (kPlayerStart | kDeathmatchStart)) != 0;
    const bool monster = IsMonster(*k.size);
    // Only what moves can be stuck: an item or a lamp in a wall stays where it is drawn.
    if (!player && !monster) continue;
    // A line without a left side stops everyone; a two-sided one stops by its flags.
    // kBlocksMonsters is asked for monsters only, so a player start across such a line is not
    // reported for it.
    const int32_t hit = FirstLineCrossingSquare(grid, thing.x, thing.y, k.size->radius, budget, [&](const LevelLine& l) {
      return l.left == kNoSide || (l.flags & kBlocksEverything) != 0 || (monster && (l.flags & kBlocksMonsters) != 0);
    });
    if (hit == -2) {
      outOfBudget = true;
      break;
    }
    if (hit >= 0) {
      CheckProblem problem = ThingProblem(CheckRule::StuckInWall, thing);
      problem.line = hit;
      out.push_back(problem);
    }
  }
  if (outOfBudget) {
    levelOut.push_back(LevelProblem(CheckRule::CannotDecide, "outside the map, stuck in a wall: the level is too large to finish"));
  }
}

// Two solid things are stuck when their squares overlap and they share a skill and a mode. Sorting
// by x lets each thing be compared with its near neighbours only, and the one with the higher
// record carries the problem.
void CheckPairs(const std::vector<Known>& known, std::vector<CheckProblem>& out, std::vector<CheckProblem>& levelOut) {
  struct Solid {
    int32_t x, y, radius;
    Appearance appears;
    const Thing* thing;
  };
  std::vector<Solid> solids;
  int32_t widest = 0;
  for (const Known& k : known) {
    if ((k.size->kinds & kSolid) == 0) continue;
    const Appearance appears = AppearanceOf(*k.thing, *k.size);
    // A thing that never appears blocks nothing, and CheckLevel has already reported it.
    if (appears.skills == 0 || appears.modes == 0) continue;
    solids.push_back({k.thing->x, k.thing->y, k.size->radius, appears, k.thing});
    widest = std::max<int32_t>(widest, k.size->radius);
  }
  // Things crowded at one x are all candidates for each other, so the sort cannot bound the work
  // and this limit has to.
  if (solids.size() > kMostPairedThings) {
    levelOut.push_back(LevelProblem(CheckRule::CannotDecide, "stuck in another thing: too many things to pair"));
    return;
  }
  std::sort(solids.begin(), solids.end(), [](const Solid& a, const Solid& b) {
    return a.x != b.x ? a.x < b.x : a.thing->number < b.thing->number;
  });
  // Each thing names the first thing of a lower record it is stuck in, found in the run of x near it.
  std::vector<CheckProblem> found;
  for (size_t j = 0; j < solids.size(); ++j) {
    const Solid& b = solids[j];
    const Solid* partner = nullptr;
    auto consider = [&](const Solid& a) {
      // Squares that only touch are not stuck. Radii 20 and 16 give a reach of 36: centres 35
      // apart on both axes overlap, centres 36 apart on either axis do not.
      const int32_t reach = a.radius + b.radius;
      if (a.thing->number > b.thing->number) return;
      if (std::abs(a.x - b.x) >= reach || std::abs(a.y - b.y) >= reach) return;
      if ((a.appears.skills & b.appears.skills) == 0 || (a.appears.modes & b.appears.modes) == 0) return;
      // Candidates come in the order of x, not of records, so the lowest number has to be kept
      // through both scans.
      if (partner == nullptr || a.thing->number < partner->thing->number) partner = &a;
    };
    // Each scan ends where the gap in x reaches b.radius + widest. With b.radius 16 and widest 40
    // it ends at a gap of 56, since no radius is above 40 and nothing further along can overlap.
    for (size_t i = j; i-- > 0 && b.x - solids[i].x < b.radius + widest;) consider(solids[i]);
    for (size_t i = j + 1; i < solids.size() && solids[i].x - b.x < b.radius + widest; ++i) consider(solids[i]);
    if (partner == nullptr) continue;
    CheckProblem problem = ThingProblem(CheckRule::StuckInThing, *b.thing);
    problem.otherRecord = RecordOf(*partner->thing);
    found.push_back(problem);
  }
  out.insert(out.end(), found.begin(), found.end());
}
}  // namespace

Severity SeverityOf(CheckRule rule) { return RuleOf(rule).severity; }
const char* RuleId(CheckRule rule) { return RuleOf(rule).id; }
const char* RuleWords(CheckRule rule) { return RuleOf(rule).words; }
const char* SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::Error: return "error";
    case Severity::Warning: return "warning";
    case Severity::Note: return "note";
  }
  return "note";
}
const char* SkillGroupName(int group) {
  static constexpr const char* kNames[kSkillGroups] = {"1-2", "3", "4-5"};
  // A number out of range gives an empty string and not null, so the result can be printed as it
  // is.
  return group >= 0 && group < kSkillGroups ? kNames[group] : "";
}
const char* ModeName(int mode) {
  static constexpr const char* kNames[kModeCount] = {"single", "coop", "deathmatch"};
  return mode >= 0 && mode < kModeCount ? kNames[mode] : "";
}

LevelCheck CheckLevel(const LevelData& level, bool doomTwoLevel) {
  LevelCheck check;
  std::vector<CheckProblem> levelProblems, thingProblems;
  std::vector<Thing> loaded;
  std::vector<Known> known, knownLoaded;
  bool stopped = false;
  for (const Thing& thing : level.things) {
    // Counted before any test, so the refused, the unknown and the unread are in it too.
    ++check.counts.types[thing.type];
    const bool refused = !doomTwoLevel && std::find(std::begin(kRefusedDoomTwoMonsters), std::end(kRefusedDoomTwoMonsters),
                                                    thing.type) != std::end(kRefusedDoomTwoMonsters);
    if (refused) {
      // Each refused thing is reported, but only the first says that the rest is not read. None of
      // them goes on to the later rules.
      thingProblems.push_back(ThingProblem(CheckRule::DoomTwoThing, thing, stopped ? "" : "the first: the things after it are not read"));
      stopped = true;
      continue;
    }
    if (!stopped) loaded.push_back(thing);
    const ThingSize* size = ThingSizeOf(thing.type, doomTwoLevel);
    if (size == nullptr) {
      // The engine looks a type up only for a thing of the skill and mode played.
      if ((thing.flags & kAllSkills) == 0 || ModesOfFlags(thing.flags) == 0) {
        thingProblems.push_back(ThingProblem(CheckRule::NeverSpawns, thing, "of an unknown type, with no skill or no mode"));
      } else {
        thingProblems.push_back(ThingProblem(CheckRule::UnknownType, thing));
      }
      continue;
    }
    // known goes on growing after the stop, while knownLoaded, which feeds the counts, does not.
    known.push_back({&thing, size});
    if (!stopped) knownLoaded.push_back({&thing, size});
    const Appearance appears = AppearanceOf(thing, *size);
    // The first match wins, so an angle is noted only for a thing that appears. An angle of 135
    // passes; 100 leaves a rest of 10 and is noted.
    if (appears.skills == 0) {
      thingProblems.push_back(ThingProblem(CheckRule::NeverSpawns, thing, "no skill bit set"));
    } else if (appears.modes == 0) {
      thingProblems.push_back(ThingProblem(CheckRule::NeverSpawns, thing, "every mode is excluded"));
    } else if (thing.angle % 45 != 0) {
      thingProblems.push_back(ThingProblem(CheckRule::AngleOffStep, thing));
    }
  }
  CheckStarts(loaded, level.things, levelProblems);
  Count(knownLoaded, check.counts);
  CheckGeometry(level, known, thingProblems, levelProblems);
  CheckPairs(known, thingProblems, levelProblems);
  // CheckPairs adds its problems in the order of x, and each step adds its own after the last. The
  // sort brings the problems of one record together, in the order of the enum.
  std::stable_sort(thingProblems.begin(), thingProblems.end(), [](const CheckProblem& a, const CheckProblem& b) {
    return a.record != b.record ? a.record < b.record : a.rule < b.rule;
  });
  check.problems = std::move(levelProblems);
  check.problems.insert(check.problems.end(), thingProblems.begin(), thingProblems.end());
  return check;
}

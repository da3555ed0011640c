// c: the check of the level, its panel, and the problems n and N then step through.
#include <algorithm>

#include "catalogue/catalogue.h"
#include "editor/check_panel.h"
#include "editor/check_steps.h"
#include "editor/commands.h"
#include "editor/hover.h"
#include "mapview/skill_view.h"
#include "wad/level_lumps.h"
#include "wad/level_things.h"

// Each call reads the directory afresh and looks the level up by its marker name, so entries that
// have moved in the file are still found. On failure the returned check is empty, so callers must
// look at problem to tell that from a level without problems.
LevelCheck CheckOpenLevel(EditorRun& run, std::string& problem) {
  WadDirectory directory;
  problem = ReadWadDirectory(run.level.file, directory);
  if (!problem.empty()) return {};
  const std::vector<size_t> markers = LevelMarkerEntries(directory);
  const auto marker = std::find_if(markers.begin(), markers.end(),
                                   [&](size_t entry) { return directory.entries[entry].name == run.mapName; });
  if (marker == markers.end()) {
    problem = "the file no longer holds " + run.mapName;
    return {};
  }
  LevelData level;
  problem = ReadLevelData(run.level.file, directory, *marker, level);
  if (!problem.empty()) return {};
  // The things as the editor reads them, so the numbers are those it shows.
  level.things.clear();
  ForEachThing(run.level, [&](const Thing& thing) { level.things.push_back(thing); }, ThingsWalk::WithReserved);
  return CheckLevel(level, run.mapName.starts_with("MAP"));
}

void RefreshCheck(EditorRun& run) {
  CheckState& check = run.session.check;
  if (!check.stepping) return;
  // The lump as this pass last read it: no read of its own in the pass.
  const uint64_t version = run.level.things.version;
  if (version == check.version) return;
  std::string problem;
  check.problems = CheckOpenLevel(run, problem).problems;
  // Stored even when the check failed: the problem list is then empty, and the check is not tried
  // again until the lump's version changes.
  check.version = version;
}

std::vector<Thing> ThingsWithProblems(EditorRun& run) {
  // Read first, because RefreshCheck compares against the version this read leaves in run.level.
  ReadLevelThings(run.level);
  RefreshCheck(run);
  std::vector<Thing> things;
  for (const CheckProblem& p : run.session.check.problems) {
    if (!p.ofThing || p.thing.number < 1 || !ShownInSkillView(p.thing, run.view.skill)) continue;
    // Drops only neighbouring repeats; the sort and unique below remove the rest. Problems on
    // things 5, 5, 2, 5 are collected as 5, 2, 5 and end as 2, 5.
    if (!things.empty() && things.back().number == p.thing.number) continue;
    things.push_back(p.thing);
  }
  std::sort(things.begin(), things.end(), [](const Thing& a, const Thing& b) { return a.number < b.number; });
  things.erase(std::unique(things.begin(), things.end(), [](const Thing& a, const Thing& b) { return a.number == b.number; }),
               things.end());
  return things;
}

std::string ProblemWordsOf(const EditorRun& run, int32_t thing) {
  const CheckState& check = run.session.check;
  if (!check.stepping) return "";
  std::string words;
  for (const CheckProblem& p : check.problems) {
    // The first problem opens with a colon and later ones with a comma, so two problems read ":
    // first, second" before the semicolon is added.
    if (p.ofThing && p.thing.number == thing) words += (words.empty() ? ": " : ", ") + std::string(RuleWords(p.rule));
  }
  // The label's angle and flags follow.
  return words.empty() ? words : words + ";";
}

void CheckLevelCommand(EditorRun& run) {
  std::string problem;
  const LevelCheck check = CheckOpenLevel(run, problem);
  // Returns before any state is touched, so problems already being stepped through stay as they
  // were.
  if (!problem.empty()) {
    ShowNotice(run, "no check: " + problem);
    return;
  }
  ShowCheckPanel(run.pointer, "Check of " + run.mapName + " - any key or click closes, then n and N step",
                 CheckPanelLines(check, [&](int32_t type) { return CatalogueNameOfType(run.catalogue, type); }));
  CheckState& state = run.session.check;
  state.stepping = true;
  state.problems = check.problems;
  state.version = ReadLevelThings(run.level).version;
  // Listed things are numbered from 1, so from 0 the n key goes to the first. N finds no lower
  // number and falls back to the last.
  run.session.find.foundThing = 0;
  run.session.find.shown = false;
}

#include "editor/levels.h"

#include <algorithm>

#include "catalogue/catalogue.h"
#include "catalogue/picker.h"
#include "editor/carry.h"
#include "editor/commands.h"
#include "editor/hover.h"
#include "editor/labels.h"
#include "editor/selection.h"
#include "editor/startup.h"
#include "format/level_code.h"
#include "platform/graph.h"
#include "pointer/mouse.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
// The code of a marker the prompt offers, 0 for any other; a fourth zone's
// level the file holds opens as the prompt's do.
int16_t CodeOfMarker(const std::string& marker, bool maps) {
  if (maps) {
    if (!marker.starts_with("MAP")) return 0;
    const int map = (marker[3] - '0') * 10 + (marker[4] - '0');
    return map >= 1 && map <= kLastMap ? MapLevelCode(map) : 0;
  }
  if (marker[0] != 'E') return 0;
  const int episode = marker[1] - '0', level = marker[3] - '0';
  if (episode < 1 || episode > 4 || level < 1 || level > 9) return 0;
  return EpisodeLevelCode(episode, level);
}

void StepLevel(EditorRun& run, int direction) {
  const std::vector<int16_t> levels = LevelsOfFile(run);
  if (levels.empty()) return;
  const auto at = std::find(levels.begin(), levels.end(), run.levelCode);
  const auto count = static_cast<int64_t>(levels.size());
  const int64_t index = at == levels.end() ? 0 : ((at - levels.begin()) + direction + count) % count;
  OpenOtherLevel(run, levels[static_cast<size_t>(index)]);
}
}  // namespace

std::vector<int16_t> LevelsOfFile(EditorRun& run) {
  const std::vector<std::string> markers = DirectoryLevelMarkers(run.level);
  const bool maps = IsMapLevel(run.levelCode);
  std::vector<int16_t> levels;
  for (const std::string& marker : markers) {
    if (const int16_t code = CodeOfMarker(marker, maps); code != 0) levels.push_back(code);
  }
  return levels;
}

void OpenOtherLevel(EditorRun& run, int16_t levelCode) {
  if (run.session.carry.carrying) CancelCarry(run);
  // What was copied lasts for the run; the rest of the session was of the level left.
  const ClipboardState clipboard = run.session.clipboard;
  std::vector<Thing> groupCopied = run.session.selection.copied;
  run.session = EditSession{};
  run.session.clipboard = clipboard;
  run.session.selection.copied = std::move(groupCopied);
  run.levelCode = levelCode;
  RewindDirectory(run.level);  // the search for the level's entries starts at the first
  run.mapName = OpenLevel(run.level, run.view, levelCode);
  CountThings(run.level);
  SetGraphTitle(WindowTitle(run));
  run.session.pass.playerStartMissing = !LevelHasPlayerOneStart(run.level);
  PlacePointer(run.level, run.view.current, run.pointer);
  run.session.pass.redrawPending = true;
}

int16_t LevelCodeHolding(EditorRun& run, int32_t position) {
  const std::string marker = LevelHoldingPlace(run.level, position);
  const std::vector<int16_t> levels = LevelsOfFile(run);
  for (int16_t code : levels) {
    if (LevelMarkerName(code) == marker) return code;
  }
  return 0;
}

void NextLevelCommand(EditorRun& run) { StepLevel(run, 1); }
void PreviousLevelCommand(EditorRun& run) { StepLevel(run, -1); }

// The list of the file's levels, in the type list's pages; a click on one opens it.
void LevelListCommand(EditorRun& run) {
  const std::vector<int16_t> levels = LevelsOfFile(run);
  if (levels.empty()) return;
  CatalogueTable list;
  for (int16_t code : levels) list.entries.push_back(CatalogueEntry{code, 0, LevelMarkerName(code)});
  list.lastIndex = static_cast<int16_t>(list.entries.size() - 1);
  const PassState& pass = run.session.pass;
  const int16_t chosen = PickType(list, run.pointer, pass.pointerX, pass.pointerY, run.view.maxColor);
  MouseWheelSteps(run.pointer);
  if (chosen >= 1 && chosen <= list.lastIndex) {
    OpenOtherLevel(run, list.entries[static_cast<size_t>(chosen)].typeLowValue);
  } else {
    run.session.pass.redrawPending = true;
  }
}

// Enter after an undo that is on another level: that level opens, and u goes on there.
void OpenOfferedLevelCommand(EditorRun& run) {
  const int16_t offered = run.session.offeredLevel;
  if (offered == 0) return;
  OpenOtherLevel(run, offered);
}

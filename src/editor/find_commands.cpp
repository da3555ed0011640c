// Find (f, n, N) and Tab's steps through the things stacked at the pointer.
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/carry.h"
#include "editor/check_steps.h"
#include "editor/commands.h"
#include "editor/hover.h"
#include "editor/view_commands.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "pointer/mouse.h"
#include "wad/level_things.h"

namespace {
// The things find steps through, in record order: those of the type chosen, or every thing, in the skill view.
std::vector<Thing> FindList(EditorRun& run) {
  if (run.session.check.stepping) return ThingsWithProblems(run);
  const FindState& find = run.session.find;
  std::vector<Thing> found;
  ForEachThing(run.level, [&](const Thing& thing) {
    if (!ShownInSkillView(thing, run.view.skill)) return;
    if (find.chosen && thing.type != find.type) return;
    found.push_back(thing);
  }, ThingsWalk::WithReserved);
  return found;
}

// n (forward) and N: the pointer, through the driver, to the next thing found
// after the one gone to last, round from the last to the first; the view is
// panned to bring it into the window, at the same zoom.
void GoToFound(EditorRun& run, bool forward) {
  FindState& find = run.session.find;
  const std::vector<Thing> found = FindList(run);
  if (found.empty()) {
    const std::string what = run.session.check.stepping ? "problem"
                             : find.chosen                ? CatalogueNameOfType(run.catalogue, find.type)
                                                          : "thing";
    ShowNotice(run, "no " + what + " on this level");
    return;
  }
  size_t index = forward ? 0 : found.size() - 1;
  for (size_t i = 0; i < found.size(); ++i) {
    const size_t k = forward ? i : found.size() - 1 - i;
    if (forward ? found[k].number > find.foundThing : found[k].number < find.foundThing) {
      index = k;
      break;
    }
  }
  const Thing& thing = found[index];
  find.foundThing = thing.number;
  ScreenPoint point = ProjectThing(run.view.current, thing.x, thing.y);
  if (point.sx < 0 || point.sx >= kScreenWidth || point.sy < 0 || point.sy >= kScreenHeight) {
    ShowView(run, PannedBy(run.view.current, point.sx - kScreenWidth / 2, point.sy - kScreenHeight / 2));
    point = ProjectThing(run.view.current, thing.x, thing.y);
  }
  MouseMoveTo(run.pointer, static_cast<int16_t>(point.sx), static_cast<int16_t>(point.sy));
  run.session.stack.position = 0;
  run.session.hover.noticeShown = false;
  find.shown = true;
  find.x = static_cast<int16_t>(point.sx);
  find.y = static_cast<int16_t>(point.sy);
  find.position = static_cast<int32_t>(index) + 1;
  find.count = static_cast<int32_t>(found.size());
}
}  // namespace

// f: the type from the list, then the first thing of it.
void FindTypeCommand(EditorRun& run) {
  if (!CanChooseType(run)) return;
  FindState& find = run.session.find;
  run.session.check.stepping = false;
  const CatalogueEntry& entry = run.catalogue.entries[ChooseType(run)];
  find.chosen = true;
  find.type = CatalogueTypeOf(entry);
  find.foundThing = kNoneFound;
  GoToFound(run, true);
}

void FindNextCommand(EditorRun& run) { GoToFound(run, true); }
void FindPreviousCommand(EditorRun& run) { GoToFound(run, false); }

// Tab: the next of the things stacked at the pointer, shown by the next hover.
void NextInStackCommand(EditorRun& run) {
  StackState& stack = run.session.stack;
  run.session.find.shown = false;
  if (!SteppingStack(run)) {
    stack.x = run.session.pass.pointerX;
    stack.y = run.session.pass.pointerY;
    stack.position = 1;
  }
  ++stack.position;
}

/*
 * Changes what the window shows of the level and leaves the drawing of the map to a later redraw.
 * Zoom and the pan commands work out a new LevelView and pass it to ShowView, which stores it and
 * sets redrawPending only if it differs; the skill and detail switches set that flag themselves.
 * UpdateBottomLine draws at once, comparing its text with session.bottomLabel, the text drawn
 * last.
 */
#include "editor/view_commands.h"

#include "editor/commands.h"
#include "editor/labels.h"
#include "editor/startup.h"
#include "mapview/skill_view.h"
#include "mapview/thing_at_point.h"
#include "platform/graph.h"
#include "wad/thing_flags.h"

void ShowView(EditorRun& run, const LevelView& view) {
  const LevelView& current = run.view.current;
  if (view.scale == current.scale && view.xOffset == current.xOffset && view.yOffset == current.yOffset) {
    return;
  }
  run.view.current = view;
  run.session.pass.redrawPending = true;
}

void Zoom(EditorRun& run, int32_t steps) {
  const PassState& pass = run.session.pass;
  LevelView view = run.view.current;
  // steps carries both the count and the direction and moves towards zero: -2 runs as -2, then -1.
  // Each pass starts from the view the pass before it left.
  for (; steps != 0; steps += steps < 0 ? 1 : -1) {
    const int16_t scale = NextZoomScale(view.scale, steps, run.view.opening.scale);
    view = ZoomedAbout(view, pass.pointerX, pass.pointerY, scale);
  }
  // A thing the second line names stays exactly under the pointer, so that it is still named.
  const HoverState& hover = run.session.hover;
  const CarryState& carry = run.session.carry;
  const bool carried = carry.carrying && hover.thing == carry.selectedThing;  // not on the map while carried
  // Named at the pointer's point of now: the pointer may have moved since the label was taken, in this pass.
  const bool named = (hover.thing != -1 || hover.fixed) && StandsAt(run.view, hover.record, pass.pointerX, pass.pointerY);
  // If the scale came out unchanged, placing the thing under the pointer would shift the map
  // without zooming it.
  if (named && !carried && view.scale != run.view.current.scale) {
    view = PlacedUnder(view, hover.record.x, hover.record.y, pass.pointerX, pass.pointerY);
  }
  ShowView(run, view);
}

std::string PortFlagWords(int32_t flags) {
  std::string words;
  const int32_t honoured = PortFlagsOf(flags);
  if (honoured & kNotDeathmatch) words += "  noDM";
  if (honoured & kNotCoop) words += "  noCoop";
  if (honoured & kFriendly) words += "  friend";
  return words;
}

void UpdateBottomLine(EditorRun& run) {
  EditSession& session = run.session;
  // With the detail view off the text stays empty, so a label left from before is erased and none
  // is drawn.
  std::string text;
  if (run.view.detail) {
    const MapPoint at = UnprojectPoint(run.view.current, session.pass.pointerX, session.pass.pointerY);
    const std::string skill = SkillViewName(run.view.skill);
    text = "x " + std::to_string(at.x) + "  y " + std::to_string(at.y) + "  scale " +
           std::to_string(run.view.current.scale) + "  " + (skill.empty() ? "every thing" : skill);
    text += PortFlagWords(session.hover.thing == -1 ? 0 : session.hover.record.flags);
  }
  if (text == session.bottomLabel) return;
  const int16_t color = GetColor();
  // The old text must be erased before bottomLabel is overwritten, as it is the record of what to
  // erase.
  EraseLabel(run, kBottomLabelRow, session.bottomLabel);
  session.bottomLabel = text;
  if (!text.empty()) ShowLabel(run, kBottomLabelRow, text);
  SetColor(color);
}

namespace {
// A quarter of the window.
void Pan(EditorRun& run, int32_t quartersRight, int32_t quartersDown) {
  ShowView(run, PannedBy(run.view.current, quartersRight * kScreenWidth / 4, quartersDown * kScreenHeight / 4));
}
}  // namespace

void ZoomInCommand(EditorRun& run) { Zoom(run, -1); }
void ZoomOutCommand(EditorRun& run) { Zoom(run, 1); }
void OpeningViewCommand(EditorRun& run) { ShowView(run, run.view.opening); }
void PanUpCommand(EditorRun& run) { Pan(run, 0, -1); }
void PanDownCommand(EditorRun& run) { Pan(run, 0, 1); }
void PanLeftCommand(EditorRun& run) { Pan(run, -1, 0); }
void PanRightCommand(EditorRun& run) { Pan(run, 1, 0); }

void NextSkillViewCommand(EditorRun& run) {
  run.view.skill = NextSkillView(run.view.skill);
  // The title is built from run.view.skill, so the skill has to change first.
  SetGraphTitle(WindowTitle(run));
  run.session.pass.redrawPending = true;
}

void SwitchDetailViewCommand(EditorRun& run) {
  run.view.detail = !run.view.detail;
  run.session.pass.redrawPending = true;
}

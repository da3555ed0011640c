#include "editor/edit_loop.h"

#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/picker.h"
#include "editor/help_panel.h"
#include "editor/keys.h"
#include "editor/play_level.h"
#include "editor/startup.h"
#include "mapview/draw.h"
#include "mapview/thing_at_point.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "format/byte_order.h"
#include "history/journal.h"
#include "wad/records.h"
#include "wad/edit_operation.h"
#include "wad/wad_file.h"

std::string ThingLabel(const std::string& name, int16_t angle, uint8_t flagsLow) {
  std::string label = name + " " + std::to_string(angle) + " ";
  const std::pair<uint8_t, char> skills[] = {{kSkillsEasy, '1'}, {kSkillMedium, '2'}, {kSkillsHard, '3'}};
  const size_t before = label.size();
  for (const auto& [bit, digit] : skills) {
    if (flagsLow & bit) label += digit;
  }
  if (label.size() == before) label += '-';
  if (flagsLow & kAmbush) label += " A";
  if (flagsLow & kMultiplayerOnly) label += " M";
  return label;
}

namespace {
const std::string kNoPlayerStart = "no player 1 start";

void ShowLabel(EditorRun& run, int32_t y, const std::string& label) {
  SetColor(run.view.maxColor);
  OutTextXY(0, y, label);
}

// The map under the label comes back from the map layer; the drawing colour
// is 0 afterwards, as the picker's border after a drop relies on.
void EraseLabel(EditorRun& run, int32_t y, const std::string& label) {
  SetColor(Black);
  if (label.empty()) return;
  RestoreMapArea(run.view, 0, y, kFontWidth * static_cast<int32_t>(label.size()) - 1, y + kFontHeight - 1);
}

void ReplaceLabel(EditorRun& run, int32_t y, std::string& label, const std::string& text) {
  EraseLabel(run, y, label);
  label = text;
  ShowLabel(run, y, label);
}

// The labels whose rows the area (x1..x2, y1..y2) touches shown again over it,
// the drawing colour kept.
void ShowLabelsOver(EditorRun& run, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  EditSession& session = run.session;
  const int16_t color = GetColor();
  const std::pair<int32_t, const std::string*> labels[] = {
      {kCarryLabelRow, &session.carryLabel},
      {kHoverLabelRow, &session.hoverLabel},
      {kWarningLabelRow, session.state.playerStartMissing ? &kNoPlayerStart : nullptr},
      {kBottomLabelRow, &session.bottomLabel},
  };
  for (const auto& [row, text] : labels) {
    if (text == nullptr || text->empty()) continue;
    const int32_t right = kFontWidth * static_cast<int32_t>(text->size()) - 1;
    if (x2 < 0 || x1 > right || y2 < row || y1 > row + kFontHeight - 1) continue;
    ShowLabel(run, row, *text);
  }
  SetColor(color);
}

// The pointer is hidden so the cross is neither covered by it nor carried along.
void DrawCrossAtPointer(EditorRun& run, int16_t color) {
  EditStateRecord& state = run.session.state;
  MouseHide(run.pointer);
  DrawMapCross(run.view, state.pointerX, state.pointerY, color);
  ShowLabelsOver(run, state.pointerX - 1, state.pointerY - 1, state.pointerX + 1, state.pointerY + 1);
  MouseShow(run.pointer);
}

void TakePointerAsPending(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  MapPoint point = UnprojectPoint(run.view.current, state.pointerX, state.pointerY);
  state.pendingX = point.x;
  state.pendingY = point.y;
}

void ReadPointer(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  state.pointerX = MouseX(run.pointer);
  state.pointerY = MouseY(run.pointer);
}

void WaitForLeftRelease(EditorRun& run) {
  while (MouseButtonDown(run.pointer, kLeftButton)) ReleaseTimeSlice();
}

int16_t AngleOf(const ThingRecord& record) { return WordOf(record.angleLow, record.angleHigh); }

std::string LabelOfRecord(const std::string& name, const ThingRecord& record) {
  return ThingLabel(name, AngleOf(record), record.flagsLow);
}

// A change of name pauses before the new label shows; a change of properties only does not.
void ChangeHoverLabel(EditorRun& run, const std::string& name, const std::string& text) {
  EditSession& session = run.session;
  if (text == session.hoverLabel) return;
  const bool newName = name != session.hoverName;
  EraseLabel(run, kHoverLabelRow, session.hoverLabel);
  session.hoverLabel = text;
  session.hoverName = name;
  if (newName) Delay(100);
  ShowLabel(run, kHoverLabelRow, session.hoverLabel);
}

bool SteppingStack(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  return state.stackPosition > 0 && state.pointerX == state.stackX && state.pointerY == state.stackY;
}

bool FoundAtPointer(EditorRun& run) {
  const EditStateRecord& state = run.session.state;
  return state.foundShown && state.pointerX == state.foundX && state.pointerY == state.foundY;
}

ThingRecord RecordOfThing(EditorRun& run, int32_t n) {
  ReadThingsBefore(run.level, n);
  return ReadThing(run.level);
}

// The thing at the pointer that the hover label names, with its record: the
// one find went to while the pointer stays where it was put, the one Tab
// stepped to, else the lowest-numbered.
StackHit ThingAtPointer(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  if (FoundAtPointer(run)) {
    const ThingRecord record = RecordOfThing(run, state.foundThing);
    if (StandsAt(run.view, record, state.pointerX, state.pointerY)) {
      return StackHit{state.foundThing, state.foundPosition, state.foundCount, record};
    }
  }
  state.foundShown = false;
  if (SteppingStack(run)) {
    const StackHit hit = FindStackAt(run.level, run.view, state.pointerX, state.pointerY, state.stackPosition);
    if (hit.thing != -1) return hit;
  }
  state.stackPosition = 0;
  const ThingHit hit = FindThingAt(run.level, run.view, state.pointerX, state.pointerY);
  return StackHit{hit.thing, 1, 1, hit.record};
}

bool SameRecord(const ThingRecord& a, const ThingRecord& b) { return BytesOf(a) == BytesOf(b); }

// A notice holds while the pointer stays and the thing under it, and its record, are as they were.
bool NoticeHolds(const EditStateRecord& state, const StackHit& hit) {
  if (state.pointerX != state.noticeX || state.pointerY != state.noticeY) return false;
  if (hit.thing != state.noticeThing) return false;
  return hit.thing == -1 || SameRecord(hit.record, state.noticeRecord);
}

void UpdateHover(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  const StackHit hit = ThingAtPointer(run);
  if (state.noticeShown) {
    if (NoticeHolds(state, hit)) return;
    state.noticeShown = false;
  }
  state.hoverThing = hit.thing;
  if (hit.thing != -1) {
    state.hoverRecord = hit.record;
    std::string name = CatalogueNameOf(run.catalogue, hit.record.typeLow, hit.record.typeHigh);
    // While Tab steps through a stack, or after find, the name carries the
    // place in the stack or among the things found.
    const bool stepping = SteppingStack(run);
    if (stepping) state.stackPosition = hit.position;
    if (stepping || FoundAtPointer(run)) {
      name.append(" ").append(std::to_string(hit.position)).append("/").append(std::to_string(hit.count));
    }
    ChangeHoverLabel(run, name, LabelOfRecord(name, hit.record));
  } else {
    ChangeHoverLabel(run, "nothing", "nothing");
  }
}

void ShowCarryLabel(EditorRun& run, const std::string& name) {
  EditStateRecord& state = run.session.state;
  EditSession& session = run.session;
  ReplaceLabel(run, kCarryLabelRow, session.carryLabel, ThingLabel(name, state.carriedAngle, state.carriedFlagsLow));
}

void PickUp(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  const StackHit hit = ThingAtPointer(run);
  state.selectedThing = hit.thing;
  if (state.selectedThing == -1) return;
  const ThingRecord& thing = hit.record;
  state.chosenIndex = CatalogueIndexOf(run.catalogue, thing.typeLow, thing.typeHigh);
  state.angleChosen = false;
  state.carriedTypeLow = thing.typeLow;
  state.carriedTypeHigh = thing.typeHigh;
  state.carriedAngle = AngleOf(thing);
  state.carriedFlagsLow = thing.flagsLow;
  state.carriedFlagsFlip = 0;
  ShowCarryLabel(run, CatalogueNameOf(run.catalogue, thing.typeLow, thing.typeHigh));
  state.carrying = true;
  if (run.view.detail) {
    state.redrawPending = true;  // the mark and its facing pixel go with the redraw, in this pass
  } else {
    DrawCrossAtPointer(run, Black);
  }
  WaitForLeftRelease(run);
}

void Drop(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  EditSession& session = run.session;
  TakePointerAsPending(run);
  state.commitPending = true;
  EraseLabel(run, kCarryLabelRow, session.carryLabel);
  session.carryLabel.clear();
  DrawCrossAtPointer(run, White);
  WaitForLeftRelease(run);
}

// The chosen type into the record shown.
void TakeChosenType(EditorRun& run, ThingRecord& shown) {
  EditStateRecord& state = run.session.state;
  const CatalogueEntry& entry = run.catalogue.entries[state.chosenIndex];
  shown.typeLow = static_cast<uint8_t>(entry.typeLowValue);
  shown.typeHigh = static_cast<uint8_t>(entry.typeHighValue);
  state.typeChosen = true;
}

// The wheel turned while the list was open zooms nothing afterwards.
int16_t ChooseType(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  const int16_t chosen = PickType(run.catalogue, run.pointer, state.pointerX, state.pointerY, run.view.maxColor);
  MouseWheelSteps(run.pointer);
  return chosen;
}

void RetypeCarried(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  state.chosenIndex = ChooseType(run);
  state.typeChosen = true;
  // The retype sets every skill and clears the other bits; keys after it switch from there.
  state.carriedFlagsLow = kAllSkills;
  state.carriedFlagsFlip = 0;
  ShowCarryLabel(run, run.catalogue.entries[state.chosenIndex].name);
}

void RetypeInPlace(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  EditSession& session = run.session;
  const StackHit hit = ThingAtPointer(run);
  state.selectedThing = hit.thing;
  if (state.selectedThing == -1) return;
  ThingRecord shown = hit.record;
  state.chosenIndex = ChooseType(run);
  TakeChosenType(run, shown);
  TakePointerAsPending(run);
  shown.flagsLow = kAllSkills;
  std::string name = CatalogueNameOf(run.catalogue, shown.typeLow, shown.typeHigh);
  session.hoverName = name;
  ReplaceLabel(run, kHoverLabelRow, session.hoverLabel, LabelOfRecord(name, shown));
  state.commitPending = true;
}

// After every write-back of the loop: the level may have lost or regained its player 1 start.
void NoteWriteBack(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  // The thing may have left or joined the skill view shown; in the detail view its kind or facing changed.
  if (run.view.skill != SkillView::Every || run.view.detail) state.redrawPending = true;
  const bool missing = !LevelHasPlayerOneStart(run.level);
  if (missing != state.playerStartMissing) {
    state.playerStartMissing = missing;
    if (missing) {
      ShowLabel(run, kWarningLabelRow, kNoPlayerStart);
    } else {
      EraseLabel(run, kWarningLabelRow, kNoPlayerStart);
    }
  }
}

ThingWrite Commit(EditorRun& run, int32_t n, const ThingChange& change) {
  ThingWrite write = WriteBackThing(run.level, run.journal, n, change);
  NoteWriteBack(run);
  return write;
}

// A move writes the position only; the type, facing and flags only when the user chose them.
void CommitEdit(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  ThingChange change;
  change.position = MapPosition{state.pendingX, state.pendingY};
  if (state.typeChosen) {
    const CatalogueEntry& entry = run.catalogue.entries[state.chosenIndex];
    change.type = ThingType{entry.typeLowValue, entry.typeHighValue};
  }
  if (state.angleChosen) change.angle = state.carriedAngle;
  change.flagsFlip = state.carriedFlagsFlip;
  Commit(run, state.selectedThing, change);
}

// A property key: on the carried thing, shown now and written with its drop;
// in Idle, on the thing the hover label names, written at once.
void EditProperty(EditorRun& run, int turns, uint8_t flagsFlip) {
  EditStateRecord& state = run.session.state;
  EditSession& session = run.session;
  if (state.carrying) {
    if (turns != 0) {
      state.carriedAngle = TurnedAngle(state.carriedAngle, turns);
      state.angleChosen = true;
    }
    state.carriedFlagsLow ^= flagsFlip;
    state.carriedFlagsFlip ^= flagsFlip;
    // Dropped in this pass: the key still goes into its write-back, but the carry label is gone.
    if (state.commitPending) return;
    ShowCarryLabel(run, state.typeChosen
                       ? run.catalogue.entries[state.chosenIndex].name
                       : CatalogueNameOf(run.catalogue, state.carriedTypeLow, state.carriedTypeHigh));
    return;
  }
  if (state.hoverThing == -1) return;
  ThingChange change;
  if (turns != 0) change.angle = TurnedAngle(AngleOf(state.hoverRecord), turns);
  change.flagsFlip = flagsFlip;
  const ThingWrite write = Commit(run, state.hoverThing, change);
  state.hoverRecord = write.after;
  // The same thing: its new properties show at once, without the pause for a new name.
  ReplaceLabel(run, kHoverLabelRow, session.hoverLabel, LabelOfRecord(session.hoverName, write.after));
}

// What the outer loop does after each write-back.
void StartNextEdit(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  SetColor(White);
  state.carrying = false;
  state.commitPending = false;
  state.typeChosen = false;
  state.angleChosen = false;
  state.carriedFlagsFlip = 0;
}

// Taken with the thing under the pointer as it is now, after the change the notice tells of.
void ShowNotice(EditorRun& run, const std::string& text) {
  EditStateRecord& state = run.session.state;
  EditSession& session = run.session;
  ReplaceLabel(run, kHoverLabelRow, session.hoverLabel, text);
  session.hoverName = text;
  const StackHit hit = ThingAtPointer(run);
  state.noticeShown = true;
  state.noticeX = state.pointerX;
  state.noticeY = state.pointerY;
  state.noticeThing = hit.thing;
  state.noticeRecord = hit.thing == -1 ? ThingRecord{} : hit.record;
}

// "undid move of Imp", "redid retype to Shotgun": what the step changed, and
// the thing as the record now holds it.
std::string StepNotice(EditorRun& run, bool undo, const JournalStep& step) {
  const std::string done = undo ? "undid " : "redid ";
  if (step.group) {
    const GroupCounts counts = CountGroup(*step.group);
    const std::pair<int32_t, const char*> words[] = {{counts.moves, "move"}, {counts.properties, "property change"},
                                                     {counts.retypes, "retype"}, {counts.additions, "addition"},
                                                     {counts.removals, "removal"}};
    std::string text;
    for (const auto& [count, word] : words) {
      if (count > 0) text += (text.empty() ? "" : ", ") + std::to_string(count) + " " + word + (count > 1 ? "s" : "");
    }
    return done + text;
  }
  if (step.lump) {
    // An undo that adds the record takes back its removal; a redo that adds it, its addition.
    const ThingRecord thing = RecordOf(step.lump->bytes);
    const bool added = step.lump->adds != undo;
    return done + (added ? "addition of " : "removal of ") + CatalogueNameOf(run.catalogue, thing.typeLow, thing.typeHigh);
  }
  const ThingRecord was = RecordOf(step.from), now = RecordOf(step.to);
  const std::string name = CatalogueNameOf(run.catalogue, now.typeLow, now.typeHigh);
  if (was.typeLow != now.typeLow || was.typeHigh != now.typeHigh) return done + (undo ? "retype of " : "retype to ") + name;
  if (was.xLow != now.xLow || was.xHigh != now.xHigh || was.yLow != now.yLow || was.yHigh != now.yHigh) {
    return done + "move of " + name;
  }
  if (was.angleLow != now.angleLow || was.angleHigh != now.angleHigh) return done + "turn of " + name;
  const uint8_t switched = was.flagsLow ^ now.flagsLow;
  std::string flags;
  const std::pair<uint8_t, const char*> words[] = {{kAllSkills, "skills"}, {kAmbush, "ambush"}, {kMultiplayerOnly, "multiplayer-only"}};
  for (const auto& [bits, word] : words) {
    if (switched & bits) flags += (flags.empty() ? "" : " and ") + std::string(word);
  }
  if (flags.empty() && (switched != 0 || was.flagsHigh != now.flagsHigh)) flags = "flags";
  return done + (flags.empty() ? "edit" : flags) + " of " + name;
}

// u while carrying: the thing stays as the file holds it, and the redraw
// shows its cross there again (in the view of now, should it have changed).
void CancelCarry(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  EditSession& session = run.session;
  EraseLabel(run, kCarryLabelRow, session.carryLabel);
  session.carryLabel.clear();
  StartNextEdit(run);
  state.redrawPending = true;
}

// Undo or redo of the journal's next step, which writes nothing when another
// program changed the file since; the picture is drawn again, so the cross
// shows where the record now puts it, in any view.
void TakeStep(EditorRun& run, bool undo) {
  EditStateRecord& state = run.session.state;
  const StepTaken taken = TakeJournalStep(run.level, run.journal, undo);
  switch (taken.outcome) {
    case StepOutcome::NothingLeft:
      ShowNotice(run, undo ? "nothing to undo" : "nothing to redo");
      return;
    case StepOutcome::OtherLevel:
      ShowNotice(run, undo ? "undo is on another level" : "redo is on another level");
      return;
    case StepOutcome::ChangedElsewhere:
      ShowNotice(run, "changed elsewhere");
      return;
    case StepOutcome::Refused:
      ShowNotice(run, undo ? "undo cannot be written" : "redo cannot be written");
      return;
    case StepOutcome::Written:
      break;
  }
  NoteWriteBack(run);
  state.redrawPending = true;
  ShowNotice(run, StepNotice(run, undo, taken.step));
}

// A new thing at the pointer's map point, as a drop would place it, after the last record.
void AddThing(EditorRun& run, ThingRecord thing) {
  EditStateRecord& state = run.session.state;
  TakePointerAsPending(run);
  thing.xLow = LowByte(state.pendingX);
  thing.xHigh = HighByte(state.pendingX);
  thing.yLow = LowByte(state.pendingY);
  thing.yHigh = HighByte(state.pendingY);
  ThingChange change;
  change.added = thing;
  if (!Commit(run, 0, change).written) {
    ShowNotice(run, "no room for more things");
    return;
  }
  state.redrawPending = true;
}

// Insert: the type from the list; facing east, on every skill, no other flag.
void InsertThing(EditorRun& run) {
  if (run.session.state.carrying || run.catalogue.lastIndex < 1) return;
  const CatalogueEntry& entry = run.catalogue.entries[ChooseType(run)];
  ThingRecord thing{};
  thing.typeLow = LowByte(entry.typeLowValue);
  thing.typeHigh = LowByte(entry.typeHighValue);
  thing.flagsLow = kAllSkills;
  AddThing(run, thing);
}

void PasteThing(EditorRun& run) {
  if (run.session.state.carrying) return;
  if (!run.session.copied) {
    ShowNotice(run, "nothing copied");
    return;
  }
  AddThing(run, run.session.copiedRecord);
}

void CopyThing(EditorRun& run) {
  const EditStateRecord& state = run.session.state;
  if (state.hoverThing == -1) return;
  run.session.copied = true;
  run.session.copiedRecord = state.hoverRecord;
  ShowNotice(run, "copied " + CatalogueNameOf(run.catalogue, state.hoverRecord.typeLow, state.hoverRecord.typeHigh));
}

// The carried thing, or the one the hover label names; the records after it close the gap.
void DeleteThing(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  const int32_t n = state.carrying ? state.selectedThing : state.hoverThing;
  if (state.carrying) CancelCarry(run);
  if (n == -1) return;
  ThingChange change;
  change.removed = true;
  if (Commit(run, n, change).written) state.redrawPending = true;
}

void ShowView(EditorRun& run, const LevelView& view) {
  EditStateRecord& state = run.session.state;
  const LevelView& current = run.view.current;
  if (view.scale == current.scale && view.xOffset == current.xOffset && view.yOffset == current.yOffset) {
    return;
  }
  run.view.current = view;
  state.redrawPending = true;
}

// Steps of the zoom, in (negative) or out, about the pointer.
void Zoom(EditorRun& run, int32_t steps) {
  EditStateRecord& state = run.session.state;
  LevelView view = run.view.current;
  for (; steps != 0; steps += steps < 0 ? 1 : -1) {
    const int16_t scale = NextZoomScale(view.scale, steps, run.view.opening.scale);
    view = ZoomedAbout(view, state.pointerX, state.pointerY, scale);
  }
  ShowView(run, view);
}

// A quarter of the window.
void Pan(EditorRun& run, int32_t quartersRight, int32_t quartersDown) {
  ShowView(run, PannedBy(run.view.current, quartersRight * kScreenWidth / 4, quartersDown * kScreenHeight / 4));
}

void NextSkill(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  run.view.skill = NextSkillView(run.view.skill);
  SetGraphTitle(WindowTitle(run));
  state.redrawPending = true;
}

// The things find steps through, in record order: those of the type chosen, or every thing, in the skill view.
std::vector<int32_t> FindList(EditorRun& run) {
  const EditStateRecord& state = run.session.state;
  std::vector<int32_t> found;
  ReadThingsBefore(run.level, 1);
  for (int32_t i = 1; i <= run.level.thingCount; ++i) {
    const ThingRecord thing = ReadThing(run.level);
    if (!ShownInSkillView(thing, run.view.skill)) continue;
    if (state.findChosen && (thing.typeLow != state.findTypeLow || thing.typeHigh != state.findTypeHigh)) continue;
    found.push_back(i);
  }
  return found;
}

// n (forward) and N: the pointer, through the driver, to the next thing found
// after the one gone to last, round from the last to the first; the view is
// panned to bring it into the window, at the same zoom.
void GoToFound(EditorRun& run, bool forward) {
  EditStateRecord& state = run.session.state;
  const std::vector<int32_t> found = FindList(run);
  if (found.empty()) {
    const std::string what =
        state.findChosen ? CatalogueNameOf(run.catalogue, state.findTypeLow, state.findTypeHigh) : "thing";
    ShowNotice(run, "no " + what + " on this level");
    return;
  }
  size_t index = forward ? 0 : found.size() - 1;
  for (size_t i = 0; i < found.size(); ++i) {
    const size_t k = forward ? i : found.size() - 1 - i;
    if (forward ? found[k] > state.foundThing : found[k] < state.foundThing) {
      index = k;
      break;
    }
  }
  state.foundThing = found[index];
  const ThingRecord record = RecordOfThing(run, state.foundThing);
  ScreenPoint point = ProjectPoint(run.view.current, record.xLow, record.xHigh, record.yLow, record.yHigh);
  if (point.sx < 0 || point.sx >= kScreenWidth || point.sy < 0 || point.sy >= kScreenHeight) {
    ShowView(run, PannedBy(run.view.current, point.sx - kScreenWidth / 2, point.sy - kScreenHeight / 2));
    point = ProjectPoint(run.view.current, record.xLow, record.xHigh, record.yLow, record.yHigh);
  }
  MouseMoveTo(run.pointer, static_cast<int16_t>(point.sx), static_cast<int16_t>(point.sy));
  state.stackPosition = 0;
  state.noticeShown = false;
  state.foundShown = true;
  state.foundX = static_cast<int16_t>(point.sx);
  state.foundY = static_cast<int16_t>(point.sy);
  state.foundPosition = static_cast<int32_t>(index) + 1;
  state.foundCount = static_cast<int32_t>(found.size());
}

// f: the type from the list, then the first thing of it.
void FindType(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  if (run.catalogue.lastIndex < 1) return;  // with no name to choose, the list could never close
  const CatalogueEntry& entry = run.catalogue.entries[ChooseType(run)];
  state.findChosen = true;
  state.findTypeLow = static_cast<uint8_t>(entry.typeLowValue);
  state.findTypeHigh = static_cast<uint8_t>(entry.typeHighValue);
  state.foundThing = 0;
  GoToFound(run, true);
}

void SwitchDetailView(EditorRun& run) {
  run.view.detail = !run.view.detail;
  run.session.state.redrawPending = true;
}

// The detail view's bottom line: the pointer's map position, the scale and the skill view.
void UpdateBottomLine(EditorRun& run) {
  EditSession& session = run.session;
  std::string text;
  if (run.view.detail) {
    const MapPoint at = UnprojectPoint(run.view.current, session.state.pointerX, session.state.pointerY);
    const std::string skill = SkillViewName(run.view.skill);
    text = "x " + std::to_string(at.x) + "  y " + std::to_string(at.y) + "  scale " +
           std::to_string(run.view.current.scale) + "  " + (skill.empty() ? "every thing" : skill);
  }
  if (text == session.bottomLabel) return;
  const int16_t color = GetColor();
  EraseLabel(run, kBottomLabelRow, session.bottomLabel);
  session.bottomLabel = text;
  if (!text.empty()) ShowLabel(run, kBottomLabelRow, text);
  SetColor(color);
}

// Tab: the next of the things stacked at the pointer, shown by the next hover.
void StepStack(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  state.foundShown = false;
  if (!SteppingStack(run)) {
    state.stackX = state.pointerX;
    state.stackY = state.pointerY;
    state.stackPosition = 1;
  }
  ++state.stackPosition;
}

// F9: the game on the file as it stands. The editor waits for it, drops what
// was clicked or typed at its window meanwhile, and draws the level again; a
// notice says what went wrong.
void PlayInEngine(EditorRun& run) {
  const std::string notice = PlayLevel(run.level, run.mapName, IwadFolders());
  DiscardWindowInput();
  ClearKeyQueue();
  run.session.state.redrawPending = true;
  if (!notice.empty()) ShowNotice(run, notice);
}

void ReadOneKey(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  if (!KeyPressed()) return;
  const char key = ReadKey();
  const std::optional<EditAction> action =
      key == kExtendedKey ? ActionOfKey(InputKind::ExtendedKey, ReadKey()) : ActionOfKey(InputKind::Key, key);
  if (!action) return;  // any other key is discarded
  // A drop or a retype completed in this pass is written before an undo, a redo, a game or a change of the list.
  const bool writesFirst = *action == EditAction::Undo || *action == EditAction::Redo ||
                           *action == EditAction::PlayLevel || *action == EditAction::InsertThing ||
                           *action == EditAction::DeleteThing || *action == EditAction::PasteThing;
  if (state.commitPending && writesFirst) {
    CommitEdit(run);
    StartNextEdit(run);
  }
  switch (*action) {
    case EditAction::Quit:
      // A completed edit is written before leaving.
      if (state.commitPending) CommitEdit(run);
      QuitEditor(run);
    case EditAction::Undo:
      if (state.carrying) {
        CancelCarry(run);
      } else {
        TakeStep(run, true);
      }
      break;
    case EditAction::Redo:
      if (!state.carrying) TakeStep(run, false);
      break;
    case EditAction::TurnCounterClockwise: EditProperty(run, 1, 0); break;
    case EditAction::TurnClockwise: EditProperty(run, -1, 0); break;
    case EditAction::SwitchSkillsEasy: EditProperty(run, 0, kSkillsEasy); break;
    case EditAction::SwitchSkillMedium: EditProperty(run, 0, kSkillMedium); break;
    case EditAction::SwitchSkillsHard: EditProperty(run, 0, kSkillsHard); break;
    case EditAction::SwitchAmbush: EditProperty(run, 0, kAmbush); break;
    case EditAction::SwitchMultiplayerOnly: EditProperty(run, 0, kMultiplayerOnly); break;
    case EditAction::ZoomIn: Zoom(run, -1); break;
    case EditAction::ZoomOut: Zoom(run, 1); break;
    case EditAction::NextSkillView: NextSkill(run); break;
    case EditAction::NextInStack: StepStack(run); break;
    case EditAction::OpeningView: ShowView(run, run.view.opening); break;
    case EditAction::PanUp: Pan(run, 0, -1); break;
    case EditAction::PanDown: Pan(run, 0, 1); break;
    case EditAction::PanLeft: Pan(run, -1, 0); break;
    case EditAction::PanRight: Pan(run, 1, 0); break;
    case EditAction::PlayLevel: PlayInEngine(run); break;
    case EditAction::InsertThing: InsertThing(run); break;
    case EditAction::DeleteThing: DeleteThing(run); break;
    case EditAction::CopyThing: CopyThing(run); break;
    case EditAction::PasteThing: PasteThing(run); break;
    case EditAction::ShowKeys: ShowHelpPanel(run.pointer); break;
    case EditAction::SwitchDetailView: SwitchDetailView(run); break;
    case EditAction::FindType: FindType(run); break;
    case EditAction::FindNext: GoToFound(run, true); break;
    case EditAction::FindPrevious: GoToFound(run, false); break;
    case EditAction::PickUpOrDrop:
    case EditAction::Retype:
    case EditAction::ZoomByWheel: break;  // buttons and the wheel are read in the pass
  }
}

// The whole picture in the new view: what stood under the labels and the
// carried thing's old cross are drawn as they now are, then the labels over them.
void Redraw(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  EditSession& session = run.session;
  state.redrawPending = false;
  state.stackPosition = 0;
  MouseHide(run.pointer);
  RedrawLevel(run.level, run.view, state.carrying ? state.selectedThing : -1);
  ShowLabel(run, kCarryLabelRow, session.carryLabel);
  ShowLabel(run, kHoverLabelRow, session.hoverLabel);
  if (state.playerStartMissing) ShowLabel(run, kWarningLabelRow, kNoPlayerStart);
  session.bottomLabel.clear();  // the frame was cleared
  UpdateBottomLine(run);
  MouseShow(run.pointer);
}

// A level that opens without a player 1 start says so at once.
void WarnOfMissingStart(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  state.playerStartMissing = !LevelHasPlayerOneStart(run.level);
  if (state.playerStartMissing) ShowLabel(run, kWarningLabelRow, kNoPlayerStart);
}

void InnerPass(EditorRun& run) {
  EditStateRecord& state = run.session.state;
  if (state.redrawPending) Redraw(run);  // one left by the pass of a write-back
  ReadPointer(run);
  UpdateHover(run);
  UpdateBottomLine(run);
  ReadPointer(run);
  if (MouseButtonDown(run.pointer, kLeftButton)) {
    if (!state.carrying) {
      PickUp(run);
    } else {
      Drop(run);
    }
  }
  ReadOneKey(run);
  if (const int16_t steps = MouseWheelSteps(run.pointer); steps != 0) Zoom(run, steps);
  // After a drop the thing is drawn at its new place once it is written, at the next pass.
  if (state.redrawPending && !state.commitPending) Redraw(run);
  // With no name to choose, the picker could never close.
  bool canPick = run.catalogue.lastIndex >= 1;
  if (MouseButtonDown(run.pointer, kRightButton) && state.carrying && canPick) {
    RetypeCarried(run);
  }
  if (MouseButtonDown(run.pointer, kRightButton) && !state.carrying && canPick) {
    RetypeInPlace(run);
  }
}
}  // namespace

void EditLoop(EditorRun& run) {
  WarnOfMissingStart(run);
  for (;;) {
    StartNextEdit(run);
    do {
      InnerPass(run);
      ReleaseTimeSlice();  // the loop's one wait
    } while (!run.session.state.commitPending);
    CommitEdit(run);
  }
}

void QuitEditor(EditorRun& run) {
  CloseWad(run.level);
  CloseJournal(run.journal);
  CloseGraph();
  MouseHide(run.pointer);
  if (!run.journal.problem.empty()) {
    ConsoleWriteLine("UNDO JOURNAL NOT SAVED, UNDO COVERED THIS RUN ONLY (" + run.journal.problem + ") !!!");
  }
  ConsoleWriteLine();
  if (run.session.state.playerStartMissing) {
    ConsoleWriteLine("NO PLAYER 1 START ON THIS LEVEL !!!");
    ConsoleWriteLine();
  }
  ConsoleWriteLine("Thank you for using Quillmap.");
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap was written by the Quillmap developers.");
  ConsoleWriteLine();
  EndProgram(kExitDone);
}

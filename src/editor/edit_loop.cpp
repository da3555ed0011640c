#include "editor/edit_loop.h"

#include "catalogue/catalogue.h"
#include "catalogue/picker.h"
#include "editor/keys.h"
#include "editor/startup.h"
#include "mapview/draw.h"
#include "mapview/thing_at_point.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "format/byte_order.h"
#include "history/journal.h"
#include "wad/records.h"
#include "wad/wad_file.h"

EditStateRecord EditState;
std::string HoverLabel;
std::string CarryLabel;
std::string HoverName;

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
constexpr int32_t kWarningRow = 20;
const std::string kNoPlayerStart = "no player 1 start";

// The loop's procedures, over the run they edit.
struct Editing {
  EditorRun& run;

void ShowLabel(int32_t y, const std::string& label) {
  SetColor(run.view.maxColor);
  OutTextXY(0, y, label);
}

// Drawing the same text in colour 0 clears exactly the pixels showing it set.
void EraseLabel(int32_t y, const std::string& label) {
  SetColor(Black);
  OutTextXY(0, y, label);
}

void ReplaceLabel(int32_t y, std::string& label, const std::string& text) {
  EraseLabel(y, label);
  label = text;
  ShowLabel(y, label);
}

// The pointer is hidden so the cross is neither covered by it nor carried along.
void DrawCrossAtPointer(int16_t color) {
  MouseHide();
  DrawCross(EditState.pointerX, EditState.pointerY, color);
  MouseShow();
}

void TakePointerAsPending() {
  MapPoint point = UnprojectPoint(run.view.current, EditState.pointerX, EditState.pointerY);
  EditState.pendingX = point.x;
  EditState.pendingY = point.y;
}

void ReadPointer() {
  EditState.pointerX = MouseX();
  EditState.pointerY = MouseY();
}

void WaitForLeftRelease() {
  while (MouseButtonDown(kLeftButton)) ReleaseTimeSlice();
}

int16_t AngleOf(const ThingRecord& record) { return WordOf(record.angleLow, record.angleHigh); }

std::string LabelOfRecord(const std::string& name, const ThingRecord& record) {
  return ThingLabel(name, AngleOf(record), record.flagsLow);
}

// A change of name pauses before the new label shows; a change of properties only does not.
void ChangeHoverLabel(const std::string& name, const std::string& text) {
  if (text == HoverLabel) return;
  const bool newName = name != HoverName;
  EraseLabel(10, HoverLabel);
  HoverLabel = text;
  HoverName = name;
  if (newName) Delay(100);
  ShowLabel(10, HoverLabel);
}

bool SteppingStack() {
  return EditState.stackPosition > 0 && EditState.pointerX == EditState.stackX &&
         EditState.pointerY == EditState.stackY;
}

// The thing at the pointer that the hover label names, with its record: the
// one Tab stepped to, else the lowest-numbered.
StackHit ThingAtPointer() {
  if (SteppingStack()) {
    const StackHit hit = FindStackAt(run.level, run.view, EditState.pointerX, EditState.pointerY, EditState.stackPosition);
    if (hit.thing != -1) return hit;
  }
  EditState.stackPosition = 0;
  const ThingHit hit = FindThingAt(run.level, run.view, EditState.pointerX, EditState.pointerY);
  return StackHit{hit.thing, 1, 1, hit.record};
}

void UpdateHover() {
  if (EditState.noticeShown) {
    if (EditState.pointerX == EditState.noticeX && EditState.pointerY == EditState.noticeY) return;
    EditState.noticeShown = false;
  }
  const StackHit hit = ThingAtPointer();
  EditState.hoverThing = hit.thing;
  if (hit.thing != -1) {
    EditState.hoverRecord = hit.record;
    std::string name = CatalogueNameOf(hit.record.typeLow, hit.record.typeHigh);
    // While Tab steps through a stack, the name carries the place in it.
    if (SteppingStack()) {
      EditState.stackPosition = hit.position;
      name.append(" ").append(std::to_string(hit.position)).append("/").append(std::to_string(hit.count));
    }
    ChangeHoverLabel(name, LabelOfRecord(name, hit.record));
  } else {
    ChangeHoverLabel("nothing", "nothing");
  }
}

void ShowCarryLabel(const std::string& name) {
  ReplaceLabel(0, CarryLabel, ThingLabel(name, EditState.carriedAngle, EditState.carriedFlagsLow));
}

void PickUp() {
  const StackHit hit = ThingAtPointer();
  EditState.selectedThing = hit.thing;
  if (EditState.selectedThing == -1) return;
  const ThingRecord& thing = hit.record;
  EditState.chosenIndex = CatalogueIndexOf(thing.typeLow, thing.typeHigh);
  EditState.angleChosen = false;
  EditState.carriedTypeLow = thing.typeLow;
  EditState.carriedTypeHigh = thing.typeHigh;
  EditState.carriedAngle = AngleOf(thing);
  EditState.carriedFlagsLow = thing.flagsLow;
  EditState.carriedFlagsFlip = 0;
  ShowCarryLabel(CatalogueNameOf(thing.typeLow, thing.typeHigh));
  EditState.carrying = true;
  DrawCrossAtPointer(Black);
  WaitForLeftRelease();
}

void Drop() {
  TakePointerAsPending();
  EditState.commitPending = true;
  EraseLabel(0, CarryLabel);
  CarryLabel.clear();
  DrawCrossAtPointer(White);
  WaitForLeftRelease();
}

// The chosen type into the record shown.
void TakeChosenType(ThingRecord& shown) {
  const CatalogueEntry& entry = Catalogue.entries[EditState.chosenIndex];
  shown.typeLow = static_cast<uint8_t>(entry.typeLowValue);
  shown.typeHigh = static_cast<uint8_t>(entry.typeHighValue);
  EditState.typeChosen = true;
}

// The wheel turned while the list was open zooms nothing afterwards.
int16_t ChooseType() {
  const int16_t chosen = PickType(EditState.pointerX, EditState.pointerY, run.view.maxColor);
  MouseWheelSteps();
  return chosen;
}

void RetypeCarried() {
  EditState.chosenIndex = ChooseType();
  EditState.typeChosen = true;
  // The retype sets every skill and clears the other bits; keys after it switch from there.
  EditState.carriedFlagsLow = kAllSkills;
  EditState.carriedFlagsFlip = 0;
  ShowCarryLabel(Catalogue.entries[EditState.chosenIndex].name);
}

void RetypeInPlace() {
  const StackHit hit = ThingAtPointer();
  EditState.selectedThing = hit.thing;
  if (EditState.selectedThing == -1) return;
  ThingRecord shown = hit.record;
  EditState.chosenIndex = ChooseType();
  TakeChosenType(shown);
  TakePointerAsPending();
  shown.flagsLow = kAllSkills;
  std::string name = CatalogueNameOf(shown.typeLow, shown.typeHigh);
  HoverName = name;
  ReplaceLabel(10, HoverLabel, LabelOfRecord(name, shown));
  EditState.commitPending = true;
}

// Every write-back of the loop: the level may have lost or regained its player 1 start.
ThingWrite Commit(int16_t n, const ThingChange& change) {
  ThingWrite write = WriteBackThing(run.level, run.journal, n, change);
  // The thing may have left or joined the skill view shown.
  if (run.view.skill != SkillView::Every) EditState.redrawPending = true;
  const bool missing = !LevelHasPlayerOneStart(run.level);
  if (missing != EditState.playerStartMissing) {
    EditState.playerStartMissing = missing;
    if (missing) {
      ShowLabel(kWarningRow, kNoPlayerStart);
    } else {
      EraseLabel(kWarningRow, kNoPlayerStart);
    }
  }
  return write;
}

// A move writes the position only; the type, facing and flags only when the user chose them.
void CommitEdit() {
  ThingChange change;
  change.position = MapPosition{EditState.pendingX, EditState.pendingY};
  if (EditState.typeChosen) {
    const CatalogueEntry& entry = Catalogue.entries[EditState.chosenIndex];
    change.type = ThingType{entry.typeLowValue, entry.typeHighValue};
  }
  if (EditState.angleChosen) change.angle = EditState.carriedAngle;
  change.flagsFlip = EditState.carriedFlagsFlip;
  Commit(EditState.selectedThing, change);
}

// A property key: on the carried thing, shown now and written with its drop;
// in Idle, on the thing the hover label names, written at once.
void EditProperty(int turns, uint8_t flagsFlip) {
  if (EditState.carrying) {
    if (turns != 0) {
      EditState.carriedAngle = TurnedAngle(EditState.carriedAngle, turns);
      EditState.angleChosen = true;
    }
    EditState.carriedFlagsLow ^= flagsFlip;
    EditState.carriedFlagsFlip ^= flagsFlip;
    // Dropped in this pass: the key still goes into its write-back, but the carry label is gone.
    if (EditState.commitPending) return;
    ShowCarryLabel(EditState.typeChosen ? Catalogue.entries[EditState.chosenIndex].name
                                        : CatalogueNameOf(EditState.carriedTypeLow, EditState.carriedTypeHigh));
    return;
  }
  if (EditState.hoverThing == -1) return;
  ThingChange change;
  if (turns != 0) change.angle = TurnedAngle(AngleOf(EditState.hoverRecord), turns);
  change.flagsFlip = flagsFlip;
  const ThingWrite write = Commit(EditState.hoverThing, change);
  EditState.hoverRecord = write.after;
  // The same thing: its new properties show at once, without the pause for a new name.
  ReplaceLabel(10, HoverLabel, LabelOfRecord(HoverName, write.after));
}

// What the outer loop does after each write-back.
void StartNextEdit() {
  SetColor(White);
  EditState.carrying = false;
  EditState.commitPending = false;
  EditState.typeChosen = false;
  EditState.angleChosen = false;
  EditState.carriedFlagsFlip = 0;
}

void ShowNotice(const std::string& text) {
  ReplaceLabel(10, HoverLabel, text);
  HoverName = text;
  EditState.noticeShown = true;
  EditState.noticeX = EditState.pointerX;
  EditState.noticeY = EditState.pointerY;
}

// u while carrying: the thing stays as the file holds it, and the redraw
// shows its cross there again (in the view of now, should it have changed).
void CancelCarry() {
  EraseLabel(0, CarryLabel);
  CarryLabel.clear();
  StartNextEdit();
  EditState.redrawPending = true;
}

// Undo or redo through the write-back, which writes nothing when another
// program changed the record since; the picture is drawn again, so the cross
// shows where the record now puts it, in any view.
void TakeStep(bool undo) {
  JournalStep step{};
  if (!(undo ? NextUndo(run.journal.history, step) : NextRedo(run.journal.history, step))) {
    ShowNotice(undo ? "nothing to undo" : "nothing to redo");
    return;
  }
  const int16_t n = ThingAtOffset(run.level, step.offset);
  if (n == -1) {
    ShowNotice(undo ? "undo is on another level" : "redo is on another level");
    return;
  }
  ThingChange change;
  change.record = RecordOf(step.to);
  change.expected = RecordOf(step.from);
  change.journalAs = step.kind;
  if (!Commit(n, change).written) {
    ShowNotice("changed elsewhere");
    return;
  }
  EditState.redrawPending = true;
}

void ShowView(const LevelView& view) {
  const LevelView& current = run.view.current;
  if (view.scale == current.scale && view.xOffset == current.xOffset && view.yOffset == current.yOffset) {
    return;
  }
  run.view.current = view;
  EditState.redrawPending = true;
}

// Steps of the zoom, in (negative) or out, about the pointer.
void Zoom(int32_t steps) {
  LevelView view = run.view.current;
  for (; steps != 0; steps += steps < 0 ? 1 : -1) {
    view = ZoomedAbout(view, EditState.pointerX, EditState.pointerY, NextZoomScale(view.scale, steps, run.view.opening.scale));
  }
  ShowView(view);
}

// A quarter of the window.
void Pan(int32_t quartersRight, int32_t quartersDown) {
  ShowView(PannedBy(run.view.current, quartersRight * kScreenWidth / 4, quartersDown * kScreenHeight / 4));
}

void NextSkill() {
  run.view.skill = NextSkillView(run.view.skill);
  SetGraphTitle(WindowTitle(run));
  EditState.redrawPending = true;
}

// Tab: the next of the things stacked at the pointer, shown by the next hover.
void StepStack() {
  if (!SteppingStack()) {
    EditState.stackX = EditState.pointerX;
    EditState.stackY = EditState.pointerY;
    EditState.stackPosition = 1;
  }
  ++EditState.stackPosition;
}

void ReadOneKey() {
  if (!KeyPressed()) return;
  const char key = ReadKey();
  const std::optional<EditAction> action =
      key == kExtendedKey ? ActionOfKey(InputKind::ExtendedKey, ReadKey()) : ActionOfKey(InputKind::Key, key);
  if (!action) return;  // any other key is discarded
  // A drop or a retype completed in this pass is written before an undo or a redo.
  if (EditState.commitPending && (*action == EditAction::Undo || *action == EditAction::Redo)) {
    CommitEdit();
    StartNextEdit();
  }
  switch (*action) {
    case EditAction::Quit:
      // A completed edit is written before leaving.
      if (EditState.commitPending) CommitEdit();
      QuitEditor(run);
    case EditAction::Undo:
      if (EditState.carrying) {
        CancelCarry();
      } else {
        TakeStep(true);
      }
      break;
    case EditAction::Redo:
      if (!EditState.carrying) TakeStep(false);
      break;
    case EditAction::TurnCounterClockwise: EditProperty(1, 0); break;
    case EditAction::TurnClockwise: EditProperty(-1, 0); break;
    case EditAction::SwitchSkillsEasy: EditProperty(0, kSkillsEasy); break;
    case EditAction::SwitchSkillMedium: EditProperty(0, kSkillMedium); break;
    case EditAction::SwitchSkillsHard: EditProperty(0, kSkillsHard); break;
    case EditAction::SwitchAmbush: EditProperty(0, kAmbush); break;
    case EditAction::SwitchMultiplayerOnly: EditProperty(0, kMultiplayerOnly); break;
    case EditAction::ZoomIn: Zoom(-1); break;
    case EditAction::ZoomOut: Zoom(1); break;
    case EditAction::NextSkillView: NextSkill(); break;
    case EditAction::NextInStack: StepStack(); break;
    case EditAction::OpeningView: ShowView(run.view.opening); break;
    case EditAction::PanUp: Pan(0, -1); break;
    case EditAction::PanDown: Pan(0, 1); break;
    case EditAction::PanLeft: Pan(-1, 0); break;
    case EditAction::PanRight: Pan(1, 0); break;
    case EditAction::PickUpOrDrop:
    case EditAction::Retype:
    case EditAction::ZoomByWheel: break;  // buttons and the wheel are read in the pass
  }
}

// The whole picture in the new view: what stood under the labels and the
// carried thing's old cross are drawn as they now are, then the labels over them.
void Redraw() {
  EditState.redrawPending = false;
  EditState.stackPosition = 0;
  MouseHide();
  RedrawLevel(run.level, run.view, EditState.carrying ? EditState.selectedThing : -1);
  ShowLabel(0, CarryLabel);
  ShowLabel(10, HoverLabel);
  if (EditState.playerStartMissing) ShowLabel(kWarningRow, kNoPlayerStart);
  MouseShow();
}

void InnerPass() {
  if (EditState.redrawPending) Redraw();  // one left by the pass of a write-back
  ReadPointer();
  UpdateHover();
  ReadPointer();
  if (MouseButtonDown(kLeftButton)) {
    if (!EditState.carrying) {
      PickUp();
    } else {
      Drop();
    }
  }
  ReadOneKey();
  if (const int16_t steps = MouseWheelSteps(); steps != 0) Zoom(steps);
  // After a drop the thing is drawn at its new place once it is written, at the next pass.
  if (EditState.redrawPending && !EditState.commitPending) Redraw();
  // With no name to choose, the picker could never close.
  bool canPick = Catalogue.lastIndex >= 1;
  if (MouseButtonDown(kRightButton) && EditState.carrying && canPick) {
    RetypeCarried();
  }
  if (MouseButtonDown(kRightButton) && !EditState.carrying && canPick) {
    RetypeInPlace();
  }
}
};
}  // namespace

void EditLoop(EditorRun& run) {
  Editing editing{run};
  for (;;) {
    editing.StartNextEdit();
    do {
      editing.InnerPass();
      ReleaseTimeSlice();  // the loop's one wait
    } while (!EditState.commitPending);
    editing.CommitEdit();
  }
}

void QuitEditor(EditorRun& run) {
  CloseWad(run.level);
  CloseJournal(run.journal);
  CloseGraph();
  MouseHide();
  if (!run.journal.problem.empty()) {
    ConsoleWriteLine("UNDO JOURNAL NOT SAVED, UNDO COVERED THIS RUN ONLY (" + run.journal.problem + ") !!!");
  }
  ConsoleWriteLine();
  if (EditState.playerStartMissing) {
    ConsoleWriteLine("NO PLAYER 1 START ON THIS LEVEL !!!");
    ConsoleWriteLine();
  }
  ConsoleWriteLine("Thank you for using Quillmap.");
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap was written by the Quillmap developers.");
  ConsoleWriteLine();
  EndProgram(kExitDone);
}

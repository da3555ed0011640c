/*
 * Turns pointer presses and keys into edits of the things on the map. Each pass names the thing
 * under the pointer, lets a left press pick up or drop and a right press choose a type, and takes
 * at most one key. EditState gathers the edit across passes; once commitPending is set, the record
 * is written back and the flags are cleared for the next edit. Undo and redo go through the
 * journal instead. The loop has no end of its own and is left through QuitEditor.
 */
#include "driver/edit_loop.h"

#include "catalogue/catalogue.h"
#include "catalogue/picker.h"
#include "mapview/draw.h"
#include "mapview/hit_test.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "wad/journal.h"
#include "wad/records.h"
#include "wad/undo.h"
#include "wad/wad_file.h"

EditStateRecord EditState;
// These two hold the text last drawn at y 10 and y 0, because a label is erased by drawing that
// same text again.
std::string HoverLabel;
std::string CarryLabel;

namespace {
void ShowLabel(int32_t y, const std::string& label) {
  SetColor(maxColor);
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
  MapPoint point = UnprojectPoint(EditState.pointerX, EditState.pointerY);
  EditState.pendingX = point.x;
  EditState.pendingY = point.y;
}

void ReadPointer() {
  EditState.pointerX = MouseX();
  EditState.pointerY = MouseY();
}

void WaitForLeftRelease() {
  while (MouseButtonDown(kLeftButton)) {
  }
}

void ChangeHoverLabel(const std::string& name) {
  EraseLabel(10, HoverLabel);
  HoverLabel = name;
  Delay(100);
  ShowLabel(10, HoverLabel);
}

void UpdateHover() {
  // A notice stands in the hover label's place, so it is kept until the pointer moves; otherwise
  // the next pass would replace it with a name or "nothing".
  if (EditState.noticeShown) {
    if (EditState.pointerX == EditState.noticeX && EditState.pointerY == EditState.noticeY) return;
    EditState.noticeShown = false;
  }
  if (FindThingAt(EditState.pointerX, EditState.pointerY) != -1) {
    std::string name = CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh);
    if (name != HoverLabel) ChangeHoverLabel(name);
  } else if (HoverLabel != "nothing") {
    ChangeHoverLabel("nothing");
  }
}

void PickUp() {
  EditState.selectedThing = FindThingAt(EditState.pointerX, EditState.pointerY);
  if (EditState.selectedThing == -1) return;
  EditState.chosenIndex = CatalogueIndexOf(ThingBuffer.typeLow, ThingBuffer.typeHigh);
  // The type is copied because the hover lookups made during the carry use ThingBuffer too.
  EditState.carriedTypeLow = ThingBuffer.typeLow;
  EditState.carriedTypeHigh = ThingBuffer.typeHigh;
  ReplaceLabel(0, CarryLabel, CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh));
  EditState.carrying = true;
  EditState.carriedFromX = EditState.pointerX;
  EditState.carriedFromY = EditState.pointerY;
  DrawCrossAtPointer(Black);
  // Without the wait the next pass would see the same press and drop the thing at once.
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

void TakeChosenType() {
  const CatalogueEntry& entry = Catalogue.entries[EditState.chosenIndex];
  ThingBuffer.typeLow = static_cast<uint8_t>(entry.typeLowValue);
  ThingBuffer.typeHigh = static_cast<uint8_t>(entry.typeHighValue);
  EditState.typeChosen = true;
}

// The thing stays in hand: commitPending is not set here, so the new type is written with the
// drop.
void RetypeCarried() {
  EditState.chosenIndex = PickType(EditState.pointerX, EditState.pointerY, maxColor);
  TakeChosenType();
  ReplaceLabel(0, CarryLabel, Catalogue.entries[EditState.chosenIndex].name);
}

void RetypeInPlace() {
  EditState.selectedThing = FindThingAt(EditState.pointerX, EditState.pointerY);
  if (EditState.selectedThing == -1) return;
  EditState.chosenIndex = PickType(EditState.pointerX, EditState.pointerY, maxColor);
  TakeChosenType();
  // The write-back takes a place along with the type, so the pointer's place is passed on with it.
  TakePointerAsPending();
  ReplaceLabel(10, HoverLabel, CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh));
  EditState.commitPending = true;
}

// A moved thing keeps its own type unless the user chose one while carrying it.
void CommitEdit() {
  int16_t typeLowValue = EditState.carriedTypeLow;
  int16_t typeHighValue = EditState.carriedTypeHigh;
  // typeChosen decides, not chosenIndex, which PickUp sets as well: for a type the catalogue lacks
  // that index is 0, and entry 0's type would replace the thing's own.
  if (EditState.typeChosen) {
    const CatalogueEntry& entry = Catalogue.entries[EditState.chosenIndex];
    typeLowValue = entry.typeLowValue;
    typeHighValue = entry.typeHighValue;
  }
  WriteBackThing(EditState.selectedThing, EditState.pendingX, EditState.pendingY, typeLowValue, typeHighValue);
}

// What the outer loop does after each write-back.
void StartNextEdit() {
  SetColor(White);
  EditState.carrying = false;
  EditState.commitPending = false;
  EditState.typeChosen = false;
}

void ShowNotice(const std::string& text) {
  ReplaceLabel(10, HoverLabel, text);
  EditState.noticeShown = true;
  EditState.noticeX = EditState.pointerX;
  EditState.noticeY = EditState.pointerY;
}

void DrawCrossOfRecord(const RecordBytes& bytes, int16_t color) {
  const ScreenPoint point = ProjectPoint(bytes[0], bytes[1], bytes[2], bytes[3]);
  DrawCross(point.sx, point.sy, color);
}

// A carry has written nothing yet, so restoring the cross, the label and the flags undoes all of
// it. typeChosen must be cleared too, or the next thing moved would take the type chosen for this
// one.
void CancelCarry() {
  MouseHide();
  DrawCross(EditState.carriedFromX, EditState.carriedFromY, White);
  MouseShow();
  EraseLabel(0, CarryLabel);
  CarryLabel.clear();
  EditState.carrying = false;
  EditState.typeChosen = false;
}

void TakeStep(bool undo) {
  JournalStep step{};
  const UndoOutcome outcome = undo ? UndoLastEdit(step) : RedoLastUndone(step);
  if (outcome == UndoOutcome::NothingToDo) {
    ShowNotice(undo ? "nothing to undo" : "nothing to redo");
  } else if (outcome == UndoOutcome::ChangedElsewhere) {
    ShowNotice("changed elsewhere");
  } else if (ThingAtOffset(step.offset) == -1) {
    // The step has been made by now, but its record is not among the open level's things, so there
    // is no cross to move.
    ShowNotice(undo ? "undone on another level" : "redone on another level");
  } else {
    MouseHide();
    // Black comes first, so a step that changed only the type, with both places equal, still ends
    // with a white cross.
    DrawCrossOfRecord(step.from, Black);
    DrawCrossOfRecord(step.to, White);
    MouseShow();
  }
}

void ReadOneKey() {
  if (!KeyPressed()) return;
  const char key = ReadKey();
  const bool undo = key == kUndoKey || key == kUndoControlKey;
  const bool redo = key == kRedoKey || key == kRedoControlKey;
  // A drop or retype completed in this pass is written before anything else.
  if (EditState.commitPending && (key == kEscapeKey || undo || redo)) {
    CommitEdit();
    StartNextEdit();
  }
  if (key == kEscapeKey) QuitEditor();
  // During a carry, undo only cancels the carry and redo does nothing; neither takes a journal
  // step.
  if (undo && EditState.carrying) {
    CancelCarry();
  } else if ((undo || redo) && !EditState.carrying) {
    TakeStep(undo);
  }
}

// Seven position queries and one key check a pass: sdl_backend.cpp relies on both,
// its kReportsBeforeRelease (8) on the queries, its kPollsBeforeSleep (16) on the eight polls.
void InnerPass() {
  ReadPointer();
  UpdateHover();
  // Changing the hover label pauses for 100 ms, so the pointer is read again before a press uses
  // its place.
  ReadPointer();
  if (MouseButtonDown(kLeftButton)) {
    if (!EditState.carrying) {
      PickUp();
    } else {
      Drop();
    }
  }
  ReadOneKey();
  // With no name to choose, the picker could never close.
  bool canPick = Catalogue.lastIndex >= 1;
  if (MouseButtonDown(kRightButton) && EditState.carrying && canPick) {
    RetypeCarried();
  }
  if (MouseButtonDown(kRightButton) && !EditState.carrying && canPick) {
    RetypeInPlace();
  }
}
}  // namespace

void EditLoop() {
  for (;;) {
    StartNextEdit();
    do {
      InnerPass();
    } while (!EditState.commitPending);
    CommitEdit();
  }
}

// The graphics screen is closed before the first console line, so the farewell goes to the text
// screen. A thing still being carried keeps its old record, since only a completed drop or retype
// is written before this call.
void QuitEditor() {
  CloseWad();
  CloseJournal();
  CloseGraph();
  MouseHide();
  if (!UndoJournal.problem.empty()) {
    ConsoleWriteLine("UNDO JOURNAL NOT SAVED, UNDO COVERED THIS RUN ONLY (" + UndoJournal.problem + ") !!!");
  }
  ConsoleWriteLine();
  ConsoleWriteLine("Thank you for using Quillmap.");
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap was written by the Quillmap developers.");
  ConsoleWriteLine();
  EndProgram(0);
}

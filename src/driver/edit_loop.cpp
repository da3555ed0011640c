#include "driver/edit_loop.h"

#include "catalogue/catalogue.h"
#include "catalogue/picker.h"
#include "driver/startup.h"
#include "mapview/draw.h"
#include "mapview/hit_test.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "wad/records.h"
#include "wad/wad_file.h"

EditStateRecord EditState;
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

bool SteppingStack() {
  return EditState.stackPosition > 0 && EditState.pointerX == EditState.stackX &&
         EditState.pointerY == EditState.stackY;
}

// The thing at the pointer that the hover label names: the one Tab stepped to,
// else the lowest-numbered. ThingBuffer holds its record after a hit.
StackHit ThingAtPointer() {
  if (SteppingStack()) {
    const StackHit hit = FindStackAt(EditState.pointerX, EditState.pointerY, EditState.stackPosition);
    if (hit.thing != -1) return hit;
  }
  EditState.stackPosition = 0;
  return StackHit{FindThingAt(EditState.pointerX, EditState.pointerY), 1, 1};
}

void UpdateHover() {
  const StackHit hit = ThingAtPointer();
  EditState.hoverThing = hit.thing;
  if (hit.thing != -1) {
    std::string name = CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh);
    if (SteppingStack()) {
      EditState.stackPosition = hit.position;
      name.append(" ").append(std::to_string(hit.position)).append("/").append(std::to_string(hit.count));
    }
    if (name != HoverLabel) ChangeHoverLabel(name);
  } else if (HoverLabel != "nothing") {
    ChangeHoverLabel("nothing");
  }
}

void PickUp() {
  EditState.selectedThing = ThingAtPointer().thing;
  if (EditState.selectedThing == -1) return;
  EditState.chosenIndex = CatalogueIndexOf(ThingBuffer.typeLow, ThingBuffer.typeHigh);
  EditState.carriedTypeLow = ThingBuffer.typeLow;
  EditState.carriedTypeHigh = ThingBuffer.typeHigh;
  ReplaceLabel(0, CarryLabel, CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh));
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

void TakeChosenType() {
  const CatalogueEntry& entry = Catalogue.entries[EditState.chosenIndex];
  ThingBuffer.typeLow = static_cast<uint8_t>(entry.typeLowValue);
  ThingBuffer.typeHigh = static_cast<uint8_t>(entry.typeHighValue);
  EditState.typeChosen = true;
}

// The wheel turned while the list was open zooms nothing afterwards.
int16_t ChooseType() {
  const int16_t chosen = PickType(EditState.pointerX, EditState.pointerY, maxColor);
  MouseWheelSteps();
  return chosen;
}

void RetypeCarried() {
  EditState.chosenIndex = ChooseType();
  TakeChosenType();
  ReplaceLabel(0, CarryLabel, Catalogue.entries[EditState.chosenIndex].name);
}

void RetypeInPlace() {
  EditState.selectedThing = ThingAtPointer().thing;
  if (EditState.selectedThing == -1) return;
  EditState.chosenIndex = ChooseType();
  TakeChosenType();
  TakePointerAsPending();
  ReplaceLabel(10, HoverLabel, CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh));
  EditState.commitPending = true;
}

// A moved thing keeps its own type unless the user chose one while carrying it.
void CommitEdit() {
  int16_t typeLowValue = EditState.carriedTypeLow;
  int16_t typeHighValue = EditState.carriedTypeHigh;
  if (EditState.typeChosen) {
    const CatalogueEntry& entry = Catalogue.entries[EditState.chosenIndex];
    typeLowValue = entry.typeLowValue;
    typeHighValue = entry.typeHighValue;
  }
  WriteBackThing(EditState.selectedThing, EditState.pendingX, EditState.pendingY, typeLowValue, typeHighValue);
}

void ShowView(const LevelView& view) {
  if (view.scale == currentView.scale && view.xOffset == currentView.xOffset && view.yOffset == currentView.yOffset) {
    return;
  }
  currentView = view;
  EditState.redrawPending = true;
}

// Steps of the zoom, in (negative) or out, about the pointer.
void Zoom(int32_t steps) {
  LevelView view = currentView;
  for (; steps != 0; steps += steps < 0 ? 1 : -1) {
    view = ZoomedAbout(view, EditState.pointerX, EditState.pointerY, NextZoomScale(view.scale, steps, openingView.scale));
  }
  ShowView(view);
}

// A quarter of the window.
void Pan(int32_t quartersRight, int32_t quartersDown) {
  ShowView(PannedBy(currentView, quartersRight * kScreenWidth / 4, quartersDown * kScreenHeight / 4));
}

void NextSkill() {
  currentSkillView = NextSkillView(currentSkillView);
  SetGraphTitle(WindowTitle());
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

void ExtendedKey(char scanCode) {
  switch (scanCode) {
    case kHomeScanCode: ShowView(openingView); break;
    case kUpScanCode: Pan(0, -1); break;
    case kDownScanCode: Pan(0, 1); break;
    case kLeftScanCode: Pan(-1, 0); break;
    case kRightScanCode: Pan(1, 0); break;
    default: break;
  }
}

void ReadOneKey() {
  if (!KeyPressed()) return;
  switch (ReadKey()) {
    case kEscapeKey:
      // A completed edit is written before leaving.
      if (EditState.commitPending) CommitEdit();
      QuitEditor();
    case kExtendedKey: ExtendedKey(ReadKey()); break;
    case '+':
    case '=': Zoom(-1); break;
    case '-': Zoom(1); break;
    case 's': NextSkill(); break;
    case kTabKey: StepStack(); break;
    default: break;
  }
}

// The whole picture in the new view: what stood under the labels and the
// carried thing's old cross are drawn as they now are, then the labels over them.
void Redraw() {
  EditState.redrawPending = false;
  EditState.stackPosition = 0;
  MouseHide();
  RedrawLevel(EditState.carrying ? EditState.selectedThing : -1);
  ShowLabel(0, CarryLabel);
  ShowLabel(10, HoverLabel);
  MouseShow();
}

// Seven position queries and one key check a pass: sdl_backend.cpp relies on both,
// its kReportsBeforeRelease (8) on the queries, its kPollsBeforeSleep (16) on the eight polls.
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
}  // namespace

void EditLoop() {
  for (;;) {
    SetColor(White);
    EditState.carrying = false;
    EditState.commitPending = false;
    EditState.typeChosen = false;
    do {
      InnerPass();
    } while (!EditState.commitPending);
    CommitEdit();
  }
}

void QuitEditor() {
  CloseWad();
  CloseGraph();
  MouseHide();
  ConsoleWriteLine();
  ConsoleWriteLine("Thank you for using Quillmap.");
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap was written by the Quillmap developers.");
  ConsoleWriteLine();
  EndProgram(0);
}

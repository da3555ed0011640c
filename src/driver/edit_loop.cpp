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

void UpdateHover() {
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

void ReadOneKey() {
  if (!KeyPressed()) return;
  if (ReadKey() != kEscapeKey) return;
  // A completed edit is written before leaving.
  if (EditState.commitPending) CommitEdit();
  QuitEditor();
}

// Seven position queries and one key check a pass: sdl_backend.cpp relies on both,
// its kReportsBeforeRelease (8) on the queries, its kPollsBeforeSleep (16) on the eight polls.
void InnerPass() {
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

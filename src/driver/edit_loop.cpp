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

void UpdateHover() {
  EditState.hoverThing = FindThingAt(EditState.pointerX, EditState.pointerY);
  if (EditState.hoverThing != -1) {
    EditState.hoverRecord = ThingBuffer;
    std::string name = CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh);
    ChangeHoverLabel(name, LabelOfRecord(name, ThingBuffer));
  } else {
    ChangeHoverLabel("nothing", "nothing");
  }
}

void ShowCarryLabel(const std::string& name) {
  ReplaceLabel(0, CarryLabel, ThingLabel(name, EditState.carriedAngle, EditState.carriedFlagsLow));
}

void PickUp() {
  EditState.selectedThing = FindThingAt(EditState.pointerX, EditState.pointerY);
  if (EditState.selectedThing == -1) return;
  EditState.chosenIndex = CatalogueIndexOf(ThingBuffer.typeLow, ThingBuffer.typeHigh);
  EditState.angleChosen = false;
  EditState.carriedTypeLow = ThingBuffer.typeLow;
  EditState.carriedTypeHigh = ThingBuffer.typeHigh;
  EditState.carriedAngle = AngleOf(ThingBuffer);
  EditState.carriedFlagsLow = ThingBuffer.flagsLow;
  EditState.carriedFlagsFlip = 0;
  ShowCarryLabel(CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh));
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
  // The retype sets every skill and clears the other bits; keys after it switch from there.
  EditState.carriedFlagsLow = kAllSkills;
  EditState.carriedFlagsFlip = 0;
  ShowCarryLabel(Catalogue.entries[EditState.chosenIndex].name);
}

void RetypeInPlace() {
  EditState.selectedThing = FindThingAt(EditState.pointerX, EditState.pointerY);
  if (EditState.selectedThing == -1) return;
  EditState.chosenIndex = PickType(EditState.pointerX, EditState.pointerY, maxColor);
  TakeChosenType();
  TakePointerAsPending();
  ThingBuffer.flagsLow = kAllSkills;
  std::string name = CatalogueNameOf(ThingBuffer.typeLow, ThingBuffer.typeHigh);
  HoverName = name;
  ReplaceLabel(10, HoverLabel, LabelOfRecord(name, ThingBuffer));
  EditState.commitPending = true;
}

constexpr int32_t kWarningRow = 20;
const std::string kNoPlayerStart = "no player 1 start";

// Every write-back of the loop: the level may have lost or regained its player 1 start.
ThingWrite Commit(int16_t n, const ThingChange& change) {
  ThingWrite write = WriteBackThing(n, change);
  const bool missing = !LevelHasPlayerOneStart();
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

void ReadOneKey() {
  if (!KeyPressed()) return;
  switch (ReadKey()) {
    case kEscapeKey:
      // A completed edit is written before leaving.
      if (EditState.commitPending) CommitEdit();
      QuitEditor();
    case ',':
    case '<': EditProperty(1, 0); break;  // counter-clockwise
    case '.':
    case '>': EditProperty(-1, 0); break;
    case '1': EditProperty(0, kSkillsEasy); break;
    case '2': EditProperty(0, kSkillMedium); break;
    case '3': EditProperty(0, kSkillsHard); break;
    case 'a': EditProperty(0, kAmbush); break;
    case 'm': EditProperty(0, kMultiplayerOnly); break;
    default: break;  // any other key is discarded
  }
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
    EditState.angleChosen = false;
    EditState.carriedFlagsFlip = 0;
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
  if (EditState.playerStartMissing) {
    ConsoleWriteLine("NO PLAYER 1 START ON THIS LEVEL !!!");
    ConsoleWriteLine();
  }
  ConsoleWriteLine("Thank you for using Quillmap.");
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap was written by the Quillmap developers.");
  ConsoleWriteLine();
  EndProgram(0);
}

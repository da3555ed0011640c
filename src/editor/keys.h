// What each key and button does in the editing loop: the one table the loop
// dispatches from, and that a help text can be written from.
#pragma once

#include <optional>
#include <span>

#include "platform/crt.h"

// Ties keys, mouse buttons and the wheel to editing actions in one compile-time table. A key's
// kind and code go into ActionOfKey, which walks the table and returns the action of the first
// matching row, or nothing for an unbound key. The help panel walks the same rows for its text, so
// a row added here shows there too. Several rows may share an action, as u and Ctrl+Z do for undo,
// so an action does not lead back to a single key.
enum class EditAction {
  Quit, Undo, Redo,
  TurnCounterClockwise, TurnClockwise,
  SwitchSkillsEasy, SwitchSkillMedium, SwitchSkillsHard, SwitchAmbush, SwitchMultiplayerOnly,
  ZoomIn, ZoomOut, NextSkillView, NextInStack,
  OpeningView, PanUp, PanDown, PanLeft, PanRight, PlayLevel,
  PickUpOrDrop, Retype, ZoomByWheel,
  InsertThing, DeleteThing, CopyThing, PasteThing,
};

// The kind is part of the match because codes repeat between kinds: the left button and the wheel
// both have code 0, and a scan code may equal the code of a letter.
enum class InputKind { Key, ExtendedKey, Button, Wheel };

// The two texts are plain pointers that the record does not own, so they have to outlive the
// table, as string literals do. The wheel's single row covers both directions and its code of 0
// tells nothing about the turn.
struct Binding {
  InputKind kind;
  char code;           // the character, the scan code, or the button (0 left, 1 right)
  const char* name;    // as a user would write it
  EditAction action;
  // The longest meaning sets the width of the help panel. With 8-pixel characters on a 640-pixel
  // screen, 78 columns fit between the margins, and 64 of them are left for this text after the
  // name column.
  const char* meaning;
};

// Ctrl with a letter gives the letter's place in the alphabet as its character: C is 3, V is 22, Y
// is 25 and Z is 26.
inline constexpr char kControlZ = 26;
inline constexpr char kControlY = 25;
inline constexpr char kControlC = 3;
inline constexpr char kControlV = 22;

// Row order is the order of the help list. It would also decide between two rows of equal kind and
// code, but no such pair exists, so rows can be moved without changing what a key does. Characters
// match exactly: 'u' is bound and 'U' is not. Pairs such as ',' with '<' and '=' with '+' share a
// key on a US keyboard, so those actions work with or without Shift.
inline constexpr Binding kBindings[] = {
    {InputKind::Button, 0, "left button", EditAction::PickUpOrDrop, "pick up the thing at the pointer, or drop the one carried"},
    {InputKind::Button, 1, "right button", EditAction::Retype, "choose a new type for the thing carried or at the pointer"},
    {InputKind::Wheel, 0, "wheel", EditAction::ZoomByWheel, "zoom in (away from you) or out about the pointer"},
    {InputKind::Key, kEscapeKey, "ESC", EditAction::Quit, "write a completed edit and quit"},
    {InputKind::Key, 'u', "u", EditAction::Undo, "undo the last edit, or put back the thing carried"},
    {InputKind::Key, kControlZ, "Ctrl+Z", EditAction::Undo, "undo the last edit, or put back the thing carried"},
    {InputKind::Key, 'r', "r", EditAction::Redo, "redo the last edit undone"},
    {InputKind::Key, kControlY, "Ctrl+Y", EditAction::Redo, "redo the last edit undone"},
    {InputKind::Key, ',', ",", EditAction::TurnCounterClockwise, "turn 45 degrees counter-clockwise"},
    {InputKind::Key, '<', "<", EditAction::TurnCounterClockwise, "turn 45 degrees counter-clockwise"},
    {InputKind::Key, '.', ".", EditAction::TurnClockwise, "turn 45 degrees clockwise"},
    {InputKind::Key, '>', ">", EditAction::TurnClockwise, "turn 45 degrees clockwise"},
    {InputKind::Key, '1', "1", EditAction::SwitchSkillsEasy, "switch the easy skills"},
    {InputKind::Key, '2', "2", EditAction::SwitchSkillMedium, "switch the medium skill"},
    {InputKind::Key, '3', "3", EditAction::SwitchSkillsHard, "switch the hard skills"},
    {InputKind::Key, 'a', "a", EditAction::SwitchAmbush, "switch ambush"},
    {InputKind::Key, 'm', "m", EditAction::SwitchMultiplayerOnly, "switch multiplayer-only"},
    {InputKind::Key, '+', "+", EditAction::ZoomIn, "zoom in about the pointer"},
    {InputKind::Key, '=', "=", EditAction::ZoomIn, "zoom in about the pointer"},
    {InputKind::Key, '-', "-", EditAction::ZoomOut, "zoom out about the pointer"},
    {InputKind::Key, 's', "s", EditAction::NextSkillView, "show the next skill view"},
    {InputKind::Key, kTabKey, "Tab", EditAction::NextInStack, "name the next thing stacked at the pointer"},
    {InputKind::ExtendedKey, kHomeScanCode, "Home", EditAction::OpeningView, "back to the opening view"},
    {InputKind::ExtendedKey, kUpScanCode, "Up", EditAction::PanUp, "pan a quarter of the window up"},
    {InputKind::ExtendedKey, kDownScanCode, "Down", EditAction::PanDown, "pan a quarter of the window down"},
    {InputKind::ExtendedKey, kLeftScanCode, "Left", EditAction::PanLeft, "pan a quarter of the window left"},
    {InputKind::ExtendedKey, kRightScanCode, "Right", EditAction::PanRight, "pan a quarter of the window right"},
    {InputKind::ExtendedKey, kInsertScanCode, "Insert", EditAction::InsertThing, "add a thing at the pointer, of a type chosen from the list"},
    {InputKind::Key, ' ', "Space", EditAction::InsertThing, "add a thing at the pointer, of a type chosen from the list"},
    {InputKind::ExtendedKey, kDeleteScanCode, "Delete", EditAction::DeleteThing, "remove the thing named, or the one carried"},
    {InputKind::Key, kBackspaceKey, "Backspace", EditAction::DeleteThing, "remove the thing named, or the one carried"},
    {InputKind::Key, kControlC, "Ctrl+C", EditAction::CopyThing, "copy the thing named"},
    {InputKind::Key, kControlV, "Ctrl+V", EditAction::PasteThing, "add a copy of the thing copied at the pointer"},
    {InputKind::ExtendedKey, kF9ScanCode, "F9", EditAction::PlayLevel, "play the level in Chocolate Doom"},
};

// The action of a key as ReadKey gives it (extended: the scan code after the 0), if any.
constexpr std::optional<EditAction> ActionOfKey(InputKind kind, char code) {
  for (const Binding& binding : kBindings) {
    if (binding.kind == kind && binding.code == code) return binding.action;
  }
  // An unbound key is an ordinary result, so the caller has to test for a value before using it.
  return std::nullopt;
}

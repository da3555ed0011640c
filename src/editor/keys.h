// What each key and button does in the editing loop: the one table the loop
// dispatches from, and that a help text can be written from. A new command is
// a row here and a handler in the file of its capability.
#pragma once

#include "editor/commands.h"
#include "platform/crt.h"

// The kind is part of the match because codes repeat between kinds: the left button and the wheel
// both have code 0, and a scan code may equal the code of a letter.
enum class InputKind { Key, ExtendedKey, Button, Wheel };

// A key's command; buttons and the wheel are read in the pass and have none.
using CommandHandler = void (*)(EditorRun& run);

// writesFirst: a drop or a retype completed in this pass is written before the
// command (an undo, a redo, a game, a change of the list, the end).
struct Binding {
  InputKind kind;
  char code;           // the character, the scan code, or the button (0 left, 1 right)
  const char* name;    // as a user would write it
  CommandHandler handler;
  bool writesFirst;
  const char* meaning;
};

inline constexpr char kControlZ = 26;
inline constexpr char kControlY = 25;
inline constexpr char kControlC = 3;
inline constexpr char kControlV = 22;
inline constexpr char kControlA = 1;
inline constexpr char kControlD = 4;

inline constexpr Binding kBindings[] = {
    {InputKind::Button, 0, "left button", nullptr, false, "pick up a thing or the selection, drop it, or drag a box"},
    {InputKind::Button, 0, "Shift+left button", nullptr, false, "add the thing at the pointer to the selection or take it out"},
    {InputKind::Button, 1, "right button", nullptr, false, "choose a new type for the thing carried or at the pointer"},
    {InputKind::Wheel, 0, "wheel", nullptr, false, "zoom in (away from you) or out about the pointer"},
    {InputKind::Key, kEscapeKey, "ESC", QuitCommand, true, "write a completed edit and quit"},
    {InputKind::Key, 'u', "u", UndoCommand, true, "undo the last edit, or put back the thing carried"},
    {InputKind::Key, kControlZ, "Ctrl+Z", UndoCommand, true, "undo the last edit, or put back the thing carried"},
    {InputKind::Key, 'r', "r", RedoCommand, true, "redo the last edit undone"},
    {InputKind::Key, kControlY, "Ctrl+Y", RedoCommand, true, "redo the last edit undone"},
    {InputKind::Key, ',', ",", TurnCounterClockwiseCommand, false, "turn 45 degrees counter-clockwise"},
    {InputKind::Key, '<', "<", TurnCounterClockwiseCommand, false, "turn 45 degrees counter-clockwise"},
    {InputKind::Key, '.', ".", TurnClockwiseCommand, false, "turn 45 degrees clockwise"},
    {InputKind::Key, '>', ">", TurnClockwiseCommand, false, "turn 45 degrees clockwise"},
    {InputKind::Key, '1', "1", SwitchSkillsEasyCommand, false, "switch the easy skills"},
    {InputKind::Key, '2', "2", SwitchSkillMediumCommand, false, "switch the medium skill"},
    {InputKind::Key, '3', "3", SwitchSkillsHardCommand, false, "switch the hard skills"},
    {InputKind::Key, 'a', "a", SwitchAmbushCommand, false, "switch ambush"},
    {InputKind::Key, 'm', "m", SwitchMultiplayerOnlyCommand, false, "switch multiplayer-only"},
    {InputKind::Key, '+', "+", ZoomInCommand, false, "zoom in about the pointer"},
    {InputKind::Key, '=', "=", ZoomInCommand, false, "zoom in about the pointer"},
    {InputKind::Key, '-', "-", ZoomOutCommand, false, "zoom out about the pointer"},
    {InputKind::Key, 's', "s", NextSkillViewCommand, false, "show the next skill view"},
    {InputKind::Key, kTabKey, "Tab", NextInStackCommand, false, "name the next thing stacked at the pointer"},
    {InputKind::ExtendedKey, kHomeScanCode, "Home", OpeningViewCommand, false, "back to the opening view"},
    {InputKind::ExtendedKey, kUpScanCode, "Up", PanUpCommand, false, "pan a quarter of the window up"},
    {InputKind::ExtendedKey, kDownScanCode, "Down", PanDownCommand, false, "pan a quarter of the window down"},
    {InputKind::ExtendedKey, kLeftScanCode, "Left", PanLeftCommand, false, "pan a quarter of the window left"},
    {InputKind::ExtendedKey, kRightScanCode, "Right", PanRightCommand, false, "pan a quarter of the window right"},
    {InputKind::ExtendedKey, kInsertScanCode, "Insert", InsertThingCommand, true, "add a thing at the pointer, of a type chosen from the list"},
    {InputKind::Key, ' ', "Space", InsertThingCommand, true, "add a thing at the pointer, of a type chosen from the list"},
    {InputKind::ExtendedKey, kDeleteScanCode, "Delete", DeleteThingCommand, true, "remove the thing named, or the one carried"},
    {InputKind::Key, kBackspaceKey, "Backspace", DeleteThingCommand, true, "remove the thing named, or the one carried"},
    {InputKind::Key, kControlC, "Ctrl+C", CopyThingCommand, false, "copy the thing named"},
    {InputKind::Key, kControlV, "Ctrl+V", PasteThingCommand, true, "add a copy of the thing copied at the pointer"},
    {InputKind::Key, kControlA, "Ctrl+A", SelectAllCommand, false, "select every thing of the view, or of the type found"},
    {InputKind::Key, kControlD, "Ctrl+D", ClearSelectionCommand, false, "clear the selection"},
    {InputKind::ExtendedKey, kPageDownScanCode, "Page Down", NextLevelCommand, true, "open the next level of the file"},
    {InputKind::ExtendedKey, kPageUpScanCode, "Page Up", PreviousLevelCommand, true, "open the level before in the file"},
    {InputKind::Key, 'l', "l", LevelListCommand, true, "choose a level of the file from a list"},
    {InputKind::Key, kEnterKey, "Enter", OpenOfferedLevelCommand, true, "open the level an undo or redo is on"},
    {InputKind::ExtendedKey, kF9ScanCode, "F9", PlayLevelCommand, true, "play the level in Chocolate Doom"},
    {InputKind::ExtendedKey, kF1ScanCode, "F1", ShowKeysCommand, false, "show this list of keys and buttons"},
    {InputKind::Key, 'h', "h", ShowKeysCommand, false, "show this list of keys and buttons"},
    {InputKind::Key, '?', "?", ShowKeysCommand, false, "show this list of keys and buttons"},
    {InputKind::Key, 'd', "d", SwitchDetailViewCommand, false, "switch the detail view: kinds, facing, position"},
    {InputKind::Key, 'f', "f", FindTypeCommand, false, "find the things of a type chosen from the list"},
    {InputKind::Key, 'n', "n", FindNextCommand, false, "go to the next thing found, or the next thing"},
    {InputKind::Key, 'N', "N", FindPreviousCommand, false, "go to the thing found before, or the one before"},
    {InputKind::Key, 'c', "c", CheckLevelCommand, true, "check the level; n and N then step through its problems"},
    // Digits, as the other flags' keys: with Caps Lock on, d, c and f would otherwise write flags.
    {InputKind::Key, '4', "4", SwitchNotDeathmatchCommand, false, "switch not in deathmatch (later ports)"},
    {InputKind::Key, '5', "5", SwitchNotCoopCommand, false, "switch not in co-op (later ports)"},
    {InputKind::Key, '6', "6", SwitchFriendlyCommand, false, "switch friendly (later ports)"},
};

// The binding of a key as ReadKey gives it (extended: the scan code after the 0), or nullptr.
constexpr const Binding* BindingOfKey(InputKind kind, char code) {
  for (const Binding& binding : kBindings) {
    if (binding.kind == kind && binding.code == code) return &binding;
  }
  return nullptr;
}

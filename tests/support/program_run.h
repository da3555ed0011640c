// Runs the whole program in process on the scripted backend.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/script_backend.h"
#include "support/system_reset.h"

struct ProgramResult {
  int exitCode = -1;
  std::string console;
  bool scriptExhausted = false;
};


// Runs StartUp with the arguments, the console input and the mouse/keyboard
// script, in the current directory; the scripted backend stays installed so
// the test can look at the screen afterwards.
ProgramResult RunProgram(const std::string& consoleInput, std::vector<ScriptEvent> script,
                         std::vector<std::string> arguments = {}, ScriptOptions options = {});

// A level of doom.wad in the current folder and its journal, opened as a run
// of the program opens them: what a second instance on the file holds.
void OpenLevelAndJournal(LevelFile& level, UndoJournalRecord& journal, const std::string& marker);

// Script helpers: a move, a press or a release of a button (0 left, 1 right), a key, the window closed.
ScriptEvent MoveAt(uint32_t atMs, int x, int y);
ScriptEvent PressAt(uint32_t atMs, int button);
ScriptEvent ReleaseAt(uint32_t atMs, int button);
// A press with Shift held.
ScriptEvent ShiftPressAt(uint32_t atMs, int button);
ScriptEvent KeyAt(uint32_t atMs, char key);
ScriptEvent CloseAt(uint32_t atMs);
// The wheel turned by steps (negative: away from the user).
ScriptEvent WheelAt(uint32_t atMs, int steps);
// An extended key as the keyboard gives it: 0, then the scan code.
void ExtendedKeyAt(std::vector<ScriptEvent>& script, uint32_t atMs, char scanCode);
// Runs call at atMs, between two passes of the program.
ScriptEvent CallAt(uint32_t atMs, std::function<void()> call);
// A click of the button (0 left, 1 right): pressed at atMs, released 20 ms later.
void ClickAt(std::vector<ScriptEvent>& script, uint32_t atMs, int button);
// The pointer moved to (x, y) at atMs, and the button clicked there 500 ms later.
void ClickOn(std::vector<ScriptEvent>& script, uint32_t atMs, int x, int y, int button);

/*
 * Runs the editor in process against scripted input and builds the events of that script.
 * RunProgram resets the global state, feeds StartUp its arguments and console text, and turns the
 * exceptions that end a run into a ProgramResult. The event helpers set only the fields their kind
 * uses, and the click helpers are put together from the single-event ones, with times counted in
 * milliseconds.
 */
#include "support/program_run.h"

#include "support/system_reset.h"

#include "catalogue/catalogue.h"
#include "editor/edit_loop.h"
#include "editor/startup.h"
#include "mapview/draw.h"
#include "mapview/view.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "support/capture.h"
#include "wad/records.h"
#include "wad/wad_file.h"

ProgramResult RunProgram(const std::string& consoleInput, std::vector<ScriptEvent> script,
                         std::vector<std::string> arguments, ScriptOptions options) {
  // The reset comes first because it clears the arguments and reattaches the standard console,
  // which would undo the two lines below.
  ResetSystem(std::move(script), options);
  SetArguments(std::move(arguments));
  ConsoleCapture console(consoleInput);
  // exitCode stays -1 when StartUp returns or the script runs out; any other exception passes
  // through to the caller.
  ProgramResult result;
  try {
    StartUp(TestRun());
  } catch (const ProgramEnd& end) {
    result.exitCode = end.exitCode;
  } catch (const ScriptExhausted&) {
    result.scriptExhausted = true;
  }
  result.console = console.Output();
  return result;
}

ScriptEvent MoveAt(uint32_t atMs, int x, int y) {
  ScriptEvent event{atMs, ScriptEvent::Kind::Move};
  event.x = static_cast<int16_t>(x);
  event.y = static_cast<int16_t>(y);
  return event;
}

ScriptEvent PressAt(uint32_t atMs, int button) {
  ScriptEvent event{atMs, ScriptEvent::Kind::Press};
  event.button = static_cast<uint8_t>(button);
  return event;
}

ScriptEvent ShiftPressAt(uint32_t atMs, int button) {
  ScriptEvent event = PressAt(atMs, button);
  event.shift = true;
  return event;
}

ScriptEvent ReleaseAt(uint32_t atMs, int button) {
  ScriptEvent event{atMs, ScriptEvent::Kind::Release};
  event.button = static_cast<uint8_t>(button);
  return event;
}

ScriptEvent KeyAt(uint32_t atMs, char key) {
  ScriptEvent event{atMs, ScriptEvent::Kind::Key};
  event.key = key;
  return event;
}

ScriptEvent CloseAt(uint32_t atMs) { return ScriptEvent{atMs, ScriptEvent::Kind::Close}; }

ScriptEvent WheelAt(uint32_t atMs, int steps) {
  ScriptEvent event{atMs, ScriptEvent::Kind::Wheel};
  event.wheel = static_cast<int16_t>(steps);
  return event;
}

void ExtendedKeyAt(std::vector<ScriptEvent>& script, uint32_t atMs, char scanCode) {
  script.push_back(KeyAt(atMs, 0));
  script.push_back(KeyAt(atMs, scanCode));
}

ScriptEvent CallAt(uint32_t atMs, std::function<void()> call) {
  ScriptEvent event{atMs, ScriptEvent::Kind::Call};
  event.call = std::move(call);
  return event;
}

void ClickAt(std::vector<ScriptEvent>& script, uint32_t atMs, int button) {
  script.push_back(PressAt(atMs, button));
  script.push_back(ReleaseAt(atMs + 20, button));
}

void ClickOn(std::vector<ScriptEvent>& script, uint32_t atMs, int x, int y, int button) {
  script.push_back(MoveAt(atMs, x, y));
  // The press falls at atMs + 500 and the release at atMs + 520, so the next event of a script
  // belongs after that.
  ClickAt(script, atMs + 500, button);
}

void OpenLevelAndJournal(LevelFile& level, UndoJournalRecord& journal, const std::string& marker) {
  OpenWad(level);
  LocateLevelLumps(level, marker);
  CountThings(level);
  // OpenJournal is handed level.file, so the game file has to be opened before it.
  OpenJournal(journal, level.file);
}

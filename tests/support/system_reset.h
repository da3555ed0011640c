// The one reset of the system's global state for runs in one process.
// scripts/check-seams.sh fails when state kept at file level in src/ (a global,
// or a variable private to its file) is not reset here.
// Header-only, so the fuzz targets, which build without the test framework, share it.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/edit_loop.h"
#include "editor/editor_run.h"
#include "editor/startup.h"
#include "mapview/draw.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/backend.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/data_files.h"
#include "platform/graph.h"
#include "platform/intr.h"
#include "platform/mouse_driver.h"
#include "platform/present_pacing.h"
#include "platform/process.h"
#include "platform/testing/faults.h"
#include "platform/testing/script_backend.h"
#include "pointer/mouse.h"
#include "history/journal.h"
#include "wad/records.h"
#include "wad/wad_file.h"

// The run the tests hand the program and look at afterwards, made fresh by the reset.
inline std::unique_ptr<EditorRun>& TestRunSlot() {
  static std::unique_ptr<EditorRun> run = std::make_unique<EditorRun>();
  return run;
}
inline EditorRun& TestRun() { return *TestRunSlot(); }
inline LevelFile& Level() { return TestRun().level; }
inline MapView& View() { return TestRun().view; }
inline EditSession& Session() { return TestRun().session; }
inline PointerState& Pointer() { return TestRun().pointer; }
inline CatalogueTable& Catalogue() { return TestRun().catalogue; }

// Closes the game file if a run left it open, so the next run opens afresh.
inline void CloseWadIfOpen() {
  LevelFile& level = Level();
  if (level.file.handle >= 0) FileClose(level.file);
  level.file = BinaryFile{};
}

// The game file and the journal closed, and a fresh run with no level.
inline void ResetLevelState() {
  CloseWadIfOpen();
  CloseJournal(TestRun().journal);
  TestRunSlot() = std::make_unique<EditorRun>();
  SetRunErrorHook(nullptr);
  ResetGraphics();
}

// Every global of the system back to how a process starts, except that the
// scripted backend is installed with the script (by default an empty one, so
// that no test opens a real window by mistake). Faults armed through
// platform/testing/faults.h stay armed, for the run a test arms them for
// (RunProgram resets first); EndTestRun disarms them.
inline void ResetSystem(std::vector<ScriptEvent> script = {}, ScriptOptions options = {}) {
  ResetLevelState();
  MouseDriver = FreshMouseDriver();
  SetArguments({});
  ConsoleAttachStandard();
  SetInstalledDataFolder(std::nullopt);
  ResetFarAddresses();
  ClearKeyQueue();
  ResetPresentPacing();
  UseScriptBackend(std::move(script), options);
}

// After every test (tests/environment/reset_after_test.cpp): the reset, and no fault left armed.
inline void EndTestRun() {
  ResetSystem();
  ClearFaults();
}

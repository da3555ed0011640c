// The one reset of the system's global state for runs in one process.
// scripts/check-seams.sh fails when state kept at file level in src/ (a global,
// or a variable private to its file) is not reset here.
// Header-only, so the fuzz targets, which build without the test framework, share it.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "editor/edit_loop.h"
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

// Closes the game file if a run left it open, so the next run opens afresh.
inline void CloseWadIfOpen() {
  if (WadFile.handle >= 0) FileClose(WadFile);
  WadFile = BinaryFile{};
}

// The game file closed and every global of the level, its view and its drawing zeroed.
inline void ResetLevelState() {
  CloseWadIfOpen();
  DirectoryWindow = {};
  DirectoryWalk = {};
  LevelLumps = {};
  LevelDirectory = {};
  ThingBuffer = {};
  LinedefBuffer = {};
  thingCount = 0;
  currentView = {};
  openingView = {};
  currentSkillView = SkillView::Every;
  ProjectedVertices = {};
  maxColor = 0;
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
  ResetCatalogue();
  EditState = {};
  HoverLabel.clear();
  HoverName.clear();
  CarryLabel.clear();
  MouseRegisters = {};
  MouseDriver = FreshMouseDriver();
  CursorMasks = {};
  CloseJournal();
  UndoJournal = {};
  ResetWheelCount();
  ResetLevelChoice();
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

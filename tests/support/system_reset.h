// Every global of the system back to how a process starts, for runs in one process.
// scripts/check-seams.sh fails when a global declared in a src/ header is not reset here.
// Header-only, so the fuzz targets, which build without the test framework, share it.
#pragma once

#include "catalogue/catalogue.h"
#include "driver/edit_loop.h"
#include "driver/startup.h"
#include "mapview/draw.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/mouse_driver.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "wad/journal.h"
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

inline void ResetSystem() {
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
  levelCode = 0;
  SetArguments({});
}

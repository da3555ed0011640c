#include "editor/edit_loop.h"

#include "editor/carry.h"
#include "editor/help_panel.h"
#include "editor/hover.h"
#include "editor/keys.h"
#include "editor/play_level.h"
#include "editor/selection.h"
#include "editor/startup.h"
#include "editor/view_commands.h"
#include "mapview/draw.h"
#include "platform/console.h"
#include "platform/crt.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "history/journal.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
void ReadPointer(EditorRun& run) {
  PassState& pass = run.session.pass;
  pass.pointerX = MouseX(run.pointer);
  pass.pointerY = MouseY(run.pointer);
}

// One key, dispatched from the key table; any other key is discarded.
void ReadOneKey(EditorRun& run) {
  if (!KeyPressed()) return;
  const char key = ReadKey();
  const Binding* binding =
      key == kExtendedKey ? BindingOfKey(InputKind::ExtendedKey, ReadKey()) : BindingOfKey(InputKind::Key, key);
  if (binding == nullptr || binding->handler == nullptr) return;
  if (run.session.carry.commitPending && binding->writesFirst) {
    CommitEdit(run);
    StartNextEdit(run);
  }
  binding->handler(run);
}

// The whole picture in the new view: what stood under the labels and the
// carried thing's old cross are drawn as they now are, then the labels over them.
void Redraw(EditorRun& run) {
  EditSession& session = run.session;
  session.pass.redrawPending = false;
  session.stack.position = 0;
  MouseHide(run.pointer);
  RedrawLevel(run.level, run.view, LeftOutOfMap(run), session.selection.things);
  ShowCarriedGroup(run);
  ShowLabel(run, kCarryLabelRow, session.carry.label);
  ShowLabel(run, kHoverLabelRow, session.hover.label);
  if (session.pass.playerStartMissing) ShowLabel(run, kWarningLabelRow, kNoPlayerStart);
  session.bottomLabel.clear();  // the frame was cleared
  UpdateBottomLine(run);
  MouseShow(run.pointer);
}

// A level that opens without a player 1 start says so at once.
void WarnOfMissingStart(EditorRun& run) {
  PassState& pass = run.session.pass;
  pass.playerStartMissing = !LevelHasPlayerOneStart(run.level);
  if (pass.playerStartMissing) ShowLabel(run, kWarningLabelRow, kNoPlayerStart);
}

void InnerPass(EditorRun& run) {
  EditSession& session = run.session;
  if (session.pass.redrawPending) Redraw(run);  // one left by the pass of a write-back
  ReadPointer(run);
  UpdateHover(run);
  UpdateBottomLine(run);
  ReadPointer(run);
  KeepSelectionValid(run);
  if (session.selection.boxing) {
    TrackSelection(run);
  } else if (MouseButtonDown(run.pointer, kLeftButton)) {
    if (session.carry.carrying) {
      Drop(run);
    } else if (session.selection.carried) {
      DropGroup(run);
    } else {
      PressLeft(run);
    }
  } else {
    TrackSelection(run);
  }
  ReadOneKey(run);
  if (const int16_t steps = MouseWheelSteps(run.pointer); steps != 0) Zoom(run, steps);
  // After a drop the thing is drawn at its new place once it is written, at the next pass.
  if (session.pass.redrawPending && !session.carry.commitPending) Redraw(run);
  const bool canPick = CanChooseType(run);
  if (MouseButtonDown(run.pointer, kRightButton) && session.carry.carrying && canPick) {
    RetypeCarried(run);
  }
  if (MouseButtonDown(run.pointer, kRightButton) && !session.carry.carrying && canPick) {
    RetypeInPlace(run);
  }
}
}  // namespace

void EditLoop(EditorRun& run) {
  WarnOfMissingStart(run);
  for (;;) {
    StartNextEdit(run);
    do {
      InnerPass(run);
      ReleaseTimeSlice();  // the loop's one wait
    } while (!run.session.carry.commitPending);
    CommitEdit(run);
  }
}

// A completed edit is written first, as the key table says.
void QuitCommand(EditorRun& run) { QuitEditor(run); }

// F9: the game on the file as it stands. The editor waits for it, drops what
// was clicked or typed at its window meanwhile, and draws the level again; a
// notice says what went wrong.
void PlayLevelCommand(EditorRun& run) {
  const std::string notice = PlayLevel(run.level, run.mapName, IwadFolders());
  TakeWindowFocus();
  DiscardWindowInput();
  ClearKeyQueue();
  run.session.pass.redrawPending = true;
  if (!notice.empty()) ShowNotice(run, notice);
}

void ShowKeysCommand(EditorRun& run) { ShowHelpPanel(run.pointer); }

void QuitEditor(EditorRun& run) {
  CloseWad(run.level);
  CloseJournal(run.journal);
  CloseGraph();
  MouseHide(run.pointer);
  if (!run.journal.problem.empty()) {
    ConsoleWriteLine("UNDO JOURNAL NOT SAVED, UNDO COVERED THIS RUN ONLY (" + run.journal.problem + ") !!!");
  }
  ConsoleWriteLine();
  if (run.session.pass.playerStartMissing) {
    ConsoleWriteLine("NO PLAYER 1 START ON THIS LEVEL !!!");
    ConsoleWriteLine();
  }
  ConsoleWriteLine("Thank you for using Quillmap.");
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap was written by the Quillmap developers.");
  ConsoleWriteLine();
  EndProgram(kExitDone);
}

/*
 * Takes the user from a console dialogue to a drawn level with the pointer on its first thing.
 * StartUp fixes the order: the WAD is opened first, because the zone question depends on what its
 * directory holds, and the answers become levelCode and then mapName, which select the lumps and
 * the window title. The view is fitted before anything is drawn or projected. Usage and display
 * failures end the program before any question is asked.
 */
#include "driver/startup.h"

#include <optional>

#include "catalogue/catalogue.h"
#include "driver/edit_loop.h"
#include "mapview/draw.h"
#include "mapview/fit_view.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "wad/journal.h"
#include "wad/records.h"
#include "wad/wad_file.h"

// Zone times ten plus level, set by StartUp from the answers.
int16_t levelCode;

namespace {
std::string mapName;

void WriteBanner() {
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap V1.3");
  ConsoleWriteLine("Written by the Quillmap developers");
  ConsoleWriteLine("Report faults at the Quillmap issue tracker");
  ConsoleWriteLine();
  ConsoleWriteLine();
}

// Does not return. It closes the WAD itself because StartUp has already opened it.
void ShowUsage() {
  ConsoleWriteLine("Use a mouse to control the pointer");
  ConsoleWriteLine("To get or drop items,press the LEFT button !");
  ConsoleWriteLine("To change an item press the RIGHT one !");
  ConsoleWriteLine("To QUIT press ESC");
  ConsoleWriteLine("Have fun....");
  ConsoleWriteLine();
  CloseWad();
  EndProgram(0);
}

// Before any question: answers given for a window that cannot open would be wasted.
void CheckDisplay() {
  std::string failure;
  if (GraphicsAvailable(failure)) return;
  ConsoleWriteLine("Quillmap needs a graphical desktop, but " + failure +
                   ". Start it from a terminal on the desktop, or set DISPLAY to its display (for example DISPLAY=:0).");
  EndProgram(1);
}

// Reads answers until one lies in the range; rejected answers are refused in silence.
int32_t ReadAnswer(int32_t lowest, int32_t highest) {
  int32_t answer;
  do {
    answer = ConsoleReadInteger();
  } while (answer < lowest || answer > highest);
  return answer;
}
}  // namespace

// Asks for the zone, then the level, repeating each read until the answer is in range.
int16_t AskLevel(bool offerFourthEpisode) {
  ConsoleWriteLine("1 - Knee deep in the Dead");
  ConsoleWriteLine("2 - Shores of Hell");
  ConsoleWriteLine("3 - Inferno");
  if (offerFourthEpisode) ConsoleWriteLine("4 - Thy Flesh Consumed");
  ConsoleWriteLine();
  ConsoleWrite("Enter which Zone ? ");
  int32_t episode = ReadAnswer(1, offerFourthEpisode ? 4 : 3);
  ConsoleWriteLine();
  ConsoleWrite("and which Level (1-9) ? ");
  int32_t level = ReadAnswer(1, 9);
  // Zone 2, level 7 gives 27; a level never exceeds 9, so the tens digit is always the zone.
  return static_cast<int16_t>(episode * 10 + level);
}

void StartGraphics() {
  if (RegisterBGIdriver(EgaVgaDriverProc()) < 0) {
    ConsoleWriteLine("ERROR 2 !!!");
    EndProgram(0);
  }
  int16_t graphDriver = VGA;
  int16_t graphMode = VGAHi;
  SetGraphTitle("Quillmap - " + mapName);
  InitGraph(graphDriver, graphMode, "");
  MouseReset();
  MouseSetCursor(7, 7);
}

// Needs the level's lumps located and the view fitted, since it projects the first thing's map
// position to the screen.
void PlacePointer() {
  CheckIo(FileSeek(WadFile, LevelLumps.things.start));
  ReadThing();
  ScreenPoint point = ProjectPoint(ThingBuffer.xLow, ThingBuffer.xHigh, ThingBuffer.yLow, ThingBuffer.yHigh);
  MouseMoveTo(static_cast<int16_t>(point.sx), static_cast<int16_t>(point.sy));
  // Read on through the reserved records: a lump too short for them ends here with report 100.
  for (int record = 2; record <= kReservedThings; ++record) {
    ReadThing();
  }
}

void StartUp() {
  MouseReset();
  LoadCatalogue();
  OpenWad();
  WriteBanner();
  // Any argument at all, whatever its text, leads to the usage text.
  if (ArgumentCount() > 0) {
    ShowUsage();
  }
  CheckDisplay();
  levelCode = AskLevel(DirectoryHolds("E4M1"));
  mapName = SelectLevel(levelCode);
  LocateLevelLumps(mapName);
  OpenJournal();
  FitViewToLevel(IsFourthEpisodeLevel(levelCode) ? std::nullopt : std::optional(currentView));
  FillCursorMasks();
  StartGraphics();
  DrawLevel();
  CountThings();
  DrawThings();
  MouseShow();
  PlacePointer();
  EditLoop();
}

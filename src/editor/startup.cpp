/*
 * Takes the program from its first line of text to the edit loop. StartUp opens the game file,
 * asks on the console for a level the directory holds, loads that level and its journal, and only
 * then opens the graphics window and draws. The level markers choose the dialogue: DoomTwoMaps
 * gives a list for AskMap, and an empty list leads to AskHeldLevel, which falls back to AskLevel.
 * Both ways yield one level code, which OpenLevel turns into a marker name, located lumps and a
 * view.
 */
#include "editor/startup.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "catalogue/catalogue.h"
#include "editor/edit_loop.h"
#include "editor/game_pictures.h"
#include "editor/play_level.h"
#include "mapview/draw.h"
#include "mapview/fit_view.h"
#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "pointer/mouse.h"
#include "history/journal.h"
#include "wad/level_things.h"
#include "wad/records.h"
#include "wad/things_lump.h"
#include "wad/wad_file.h"

namespace {
void WriteBanner() {
  ConsoleWriteLine();
  ConsoleWriteLine("Quillmap V1.3");
  ConsoleWriteLine("Written by the Quillmap developers");
  ConsoleWriteLine("Report faults at the Quillmap issue tracker");
  ConsoleWriteLine();
  ConsoleWriteLine();
}

void ShowUsage(LevelFile& level) {
  ConsoleWriteLine("Use a mouse to control the pointer");
  ConsoleWriteLine("To get or drop items,press the LEFT button !");
  ConsoleWriteLine("To change an item press the RIGHT one !");
  ConsoleWriteLine("To QUIT press ESC");
  ConsoleWriteLine("Have fun....");
  ConsoleWriteLine();
  // The DOS design's lines stand as they were; what it had no need to say follows.
  ConsoleWriteLine("F1, h or ? in the window lists every key and button; man quillmap tells the rest.");
  ConsoleWriteLine("QUILLMAP_WAD=FILE quillmap opens FILE, an IWAD or a PWAD, instead of doom.wad.");
  ConsoleWriteLine();
  // The game file is already open when the usage is shown, so it is closed before the program
  // ends.
  CloseWad(level);
  EndProgram(kExitDone);
}

// Before any question: answers given for a window that cannot open would be wasted.
void CheckDisplay() {
  std::string failure;
  if (GraphicsAvailable(failure)) return;
  ConsoleWriteLine("Quillmap needs a graphical desktop, but " + failure +
                   ". Start it from a terminal on the desktop, or set DISPLAY to its display (for example DISPLAY=:0).");
  EndProgram(kExitNoWindow);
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
  return EpisodeLevelCode(episode, level);
}

namespace {
constexpr const char* kZoneNames[] = {"Knee deep in the Dead", "Shores of Hell", "Inferno", "Thy Flesh Consumed"};
}  // namespace

int16_t AskHeldLevel(const std::vector<std::string>& levelMarkers) {
  const bool fourthEpisode = std::find(levelMarkers.begin(), levelMarkers.end(), "E4M1") != levelMarkers.end();
  // Indexed by the episode and level numbers themselves; row 0 and column 0 stay false, which is
  // why the counts below start at + 1.
  bool held[5][10] = {};
  for (int episode = 1; episode <= 4; ++episode) {
    for (int level = 1; level <= 9; ++level) {
      held[episode][level] = std::find(levelMarkers.begin(), levelMarkers.end(),
                                       LevelMarkerName(EpisodeLevelCode(episode, level))) != levelMarkers.end();
    }
  }
  auto zoneHeld = [&](int episode) { return std::any_of(held[episode] + 1, held[episode] + 10, [](bool b) { return b; }); };
  // The fourth zone also counts when only a later level of it is held: a file with E4M3 but no
  // E4M1 still offers zone 4.
  const int lastZone = fourthEpisode || zoneHeld(4) ? 4 : 3;
  int heldCount = 0;
  for (int episode = 1; episode <= lastZone; ++episode) heldCount += static_cast<int>(std::count(held[episode] + 1, held[episode] + 10, true));
  // A file of every level, or of none of the zones' (the prompt's own end then tells), asks as ever.
  if (heldCount == 9 * lastZone || heldCount == 0) return AskLevel(fourthEpisode);
  for (int episode = 1; episode <= lastZone; ++episode) {
    if (zoneHeld(episode)) ConsoleWriteLine(std::to_string(episode) + " - " + kZoneNames[episode - 1]);
  }
  ConsoleWriteLine();
  ConsoleWrite("Enter which Zone ? ");
  int32_t episode = 0;
  do {
    episode = ReadAnswer(1, lastZone);
  } while (!zoneHeld(episode));
  ConsoleWriteLine();
  ConsoleWrite("and which Level (1-9) ? ");
  for (;;) {
    const int32_t level = ReadAnswer(1, 9);
    if (held[episode][level]) return EpisodeLevelCode(episode, level);
    // Unlike a wrong zone, a level not held is answered with those that are: with levels 1 and 3
    // in zone 1 the line reads "Zone 1 holds levels 1 3."
    std::string levels;
    for (int other = 1; other <= 9; ++other) {
      if (held[episode][other]) levels += " " + std::to_string(other);
    }
    ConsoleWriteLine();
    // Each level adds two characters, a space and a digit, so a length over 2 means more than one
    // level.
    ConsoleWriteLine("Zone " + std::to_string(episode) + " holds level" + (levels.size() > 2 ? "s" : "") + levels + ".");
    ConsoleWrite("and which Level (1-9) ? ");
  }
}

// An empty result tells StartUp to use the episode dialogue; a single marker that does not begin
// with MAP is enough for that.
std::vector<int> DoomTwoMaps(const std::vector<std::string>& levelMarkers) {
  std::vector<int> maps;
  for (const std::string& marker : levelMarkers) {
    if (!marker.starts_with("MAP")) return {};  // an ExMy marker: the file keeps the episode dialogue
    // Needs two digits after MAP: "MAP07" gives 0 * 10 + 7 = 7.
    const int map = (marker[3] - '0') * 10 + (marker[4] - '0');
    if (map >= 1 && map <= kLastMap) maps.push_back(map);
  }
  // Iterator forms: the fuzz build's clang does not take this library's ranges.
  std::sort(maps.begin(), maps.end());
  // unique drops only neighbours that are equal, so a map marked twice is caught because the list
  // was sorted first.
  maps.erase(std::unique(maps.begin(), maps.end()), maps.end());
  return maps;
}

// Joins consecutive maps into ranges and expects them sorted without duplicates: 1, 2, 3, 7
// becomes "01-03 07".
std::string MapListText(const std::vector<int>& maps) {
  auto twoDigits = [](int map) { return std::string{static_cast<char>('0' + map / 10), static_cast<char>('0' + map % 10)}; };
  std::string text;
  for (size_t i = 0; i < maps.size();) {
    size_t run = i;
    while (run + 1 < maps.size() && maps[run + 1] == maps[run] + 1) ++run;
    if (!text.empty()) text += ' ';
    text += twoDigits(maps[i]);
    if (run > i) text += '-' + twoDigits(maps[run]);
    // Goes on after the whole range; the loop header has no step of its own.
    i = run + 1;
  }
  return text;
}

// Asks until the answer is in the list, so an empty list would never let it return; StartUp calls
// it only with maps found.
int16_t AskMap(const std::vector<int>& maps) {
  ConsoleWriteLine("Maps: " + MapListText(maps));
  ConsoleWriteLine();
  ConsoleWrite("Enter which Map (1-32) ? ");
  int32_t map;
  do {
    map = ReadAnswer(1, kLastMap);
  } while (std::find(maps.begin(), maps.end(), map) == maps.end());
  return MapLevelCode(map);
}

// SelectLevel comes first, as it yields the marker name that the lumps are found by and sets the
// view handed on below. For episodes one to three that view goes to FitViewToLevel; fourth-episode
// and MAPxx levels pass none.
std::string OpenLevel(LevelFile& level, MapView& view, int16_t code) {
  std::string name = SelectLevel(view.current, code);
  LocateLevelLumps(level, name);
  const bool fitted = IsFourthEpisodeLevel(code) || IsMapLevel(code);
  FitViewToLevel(level, view, fitted ? std::nullopt : std::optional(view.current));
  return name;
}

void StartGraphics(EditorRun& run) {
  // A negative result is an error code of the graphics library, and the driver has to be
  // registered before InitGraph can use it.
  if (RegisterBGIdriver(EgaVgaDriverProc()) < 0) {
    ConsoleWriteLine("ERROR 2 !!!");
    EndProgram(kExitFailed);
  }
  int16_t graphDriver = VGA;
  int16_t graphMode = VGAHi;
  SetGraphTitle(WindowTitle(run));
  InitGraph(graphDriver, graphMode, "");
  MouseReset(run.pointer);
  MouseSetCursor(run.pointer, kCrosshairCentre, kCrosshairCentre);
  MouseReportWheel(run.pointer);
}

std::string WindowTitle(const EditorRun& run) {
  const std::string title = "Quillmap - " + run.mapName;
  // A skill view without a name adds nothing, and the title ends at the level's name.
  const std::string skill = SkillViewName(run.view.skill);
  return skill.empty() ? title : title + " - " + skill;
}

// Puts the pointer on the first thing of the list, at its place in the given view, so the view has
// to be fitted before.
void PlacePointer(LevelFile& level, const LevelView& view, PointerState& pointer) {
  // A lump of no record leaves the pointer where the reset put it.
  const LevelThings& things = ReadLevelThings(level);
  if (things.records.empty()) return;
  const Thing& first = things.records.front();
  const ScreenPoint point = ProjectThing(view, first.x, first.y);
  MouseMoveTo(pointer, static_cast<int16_t>(point.sx), static_cast<int16_t>(point.sy));
}

void StartUp() {
  // Held apart from the stack: the view's vertex tables are large.
  auto run = std::make_unique<EditorRun>();
  StartUp(*run);
}

void StartUp(EditorRun& run) {
  MouseReset(run.pointer);
  LoadCatalogue(run.catalogue);
  OpenWad(run.level);
  WriteBanner();
  if (ArgumentCount() > 0) {
    ShowUsage(run.level);
  }
  CheckDisplay();
  // One walk of the directory answers both questions: E4M1 is a level marker.
  const std::vector<std::string> markers = DirectoryLevelMarkers(run.level);
  const std::vector<int> maps = DoomTwoMaps(markers);
  if (maps.empty()) {
    run.levelCode = AskHeldLevel(markers);
  } else {
    // Only the directory's markers tell that this is a Doom II file, hence a second load after the
    // one above.
    LoadCatalogue(run.catalogue, kDoomTwoCatalogue);
    run.levelCode = AskMap(maps);
  }
  run.mapName = OpenLevel(run.level, run.view, run.levelCode);
  OpenJournal(run.journal, run.level.file);
  SettleAppendedSpace(run.level, run.journal);
  LoadGamePictures(PictureFiles(run.level, run.mapName, IwadFolders()), run.pictures);
  // The view keeps an address inside run itself, so run must stay where it is while the view is in
  // use.
  run.view.pictures = &run.pictures;
  FillCursorMasks(run.pointer);
  StartGraphics(run);
  DrawLevel(run.level, run.view);
  CountThings(run.level);
  DrawThings(run.level, run.view);
  // Kept once the level and its things are drawn but before the pointer is shown, so that map
  // areas put back later contain the things and no pointer image.
  KeepMapLayer(run.view);
  MouseShow(run.pointer);
  PlacePointer(run.level, run.view.current, run.pointer);
  EditLoop(run);
}

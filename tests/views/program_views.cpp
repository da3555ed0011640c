// Prints, for every level of ./doom.wad, what the program itself makes of it,
// so that check_harness.py can hold the end-to-end harness's formulas to it:
//   L <marker> <scale> <xOffset> <yOffset>   the view the level opens in
//   T <offset> <sx> <sy>                     each THINGS record's pixel
//   U <px> <py> <x> <y>                      map points of a grid of pixels
//   Z <px> <py> <scale> <xOffset> <yOffset>  the opening view zoomed about a pixel to each scale
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/startup.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
// The level codes the file offers, as the start-up's prompts would accept them.
std::vector<int16_t> LevelCodes() {
  LevelFile level;
  OpenWad(level);
  std::vector<int16_t> codes;
  const std::vector<int> maps = DoomTwoMaps(DirectoryLevelMarkers(level));
  for (int map : maps) codes.push_back(MapLevelCode(map));
  for (int episode = 1; maps.empty() && episode <= 4; ++episode) {
    for (int number = 1; number <= 9; ++number) {
      const std::string marker = "E" + std::to_string(episode) + "M" + std::to_string(number);
      if (DirectoryHolds(level, marker)) codes.push_back(static_cast<int16_t>(episode * 10 + number));
    }
  }
  CloseWad(level);
  return codes;
}

void PrintLevel(int16_t code) {
  LevelFile level;
  auto mapView = std::make_unique<MapView>();
  MapView& view = *mapView;
  OpenWad(level);
  const std::string name = OpenLevel(level, view, code);
  std::cout << "L " << name << ' ' << view.current.scale << ' ' << view.current.xOffset << ' ' << view.current.yOffset
            << '\n';
  CheckIo(FileSeek(level.file, level.lumps.things.start));
  for (int32_t at = level.lumps.things.start; at + kThingBytes <= level.lumps.things.end;
       at += kThingBytes) {
    const ThingRecord thing = ReadThing(level);
    const ScreenPoint point = ProjectPoint(view.current, thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
    std::cout << "T " << at << ' ' << point.sx << ' ' << point.sy << '\n';
  }
  for (int16_t py = 0; py < kScreenHeight; py += 37) {
    for (int16_t px = 0; px < kScreenWidth; px += 41) {
      const MapPoint map = UnprojectPoint(view.current, px, py);
      std::cout << "U " << px << ' ' << py << ' ' << map.x << ' ' << map.y << '\n';
    }
  }
  for (const ScreenPoint& pointer : {ScreenPoint{0, 0}, ScreenPoint{320, 240}, ScreenPoint{639, 479}}) {
    for (int16_t scale = 1; scale <= kLargestScale; ++scale) {
      const LevelView zoomed =
          ZoomedAbout(view.opening, static_cast<int16_t>(pointer.sx), static_cast<int16_t>(pointer.sy), scale);
      std::cout << "Z " << pointer.sx << ' ' << pointer.sy << ' ' << zoomed.scale << ' ' << zoomed.xOffset << ' '
                << zoomed.yOffset << '\n';
    }
  }
  CloseWad(level);
}
}  // namespace

int main() {
  std::istringstream noInput;
  std::ostringstream messages;
  ConsoleAttach(noInput, messages);
  try {
    for (int16_t code : LevelCodes()) PrintLevel(code);
  } catch (const ProgramEnd& end) {
    std::cerr << messages.str() << "ended with " << end.exitCode << '\n';
    return 1;
  }
  return 0;
}

// Answers the end-to-end tests' questions with the program's own library, so
// that they hold no copy of its views, transform or list layout. One query a
// line on standard input, one answer a line on standard output (a view is
// "scale xOffset yOffset"):
//   level MARKER FOLDER       the view the level opens in, from FOLDER/doom.wad
//   row MARKER                the level table's view of the level, or "none"
//   project VIEW X Y          the screen point of the stored position (X, Y)
//   unproject VIEW PX PY      the stored position the pixel stands for
//   zoom VIEW PX PY SCALE     the view at SCALE about the pixel
//   pan VIEW COLUMNS ROWS     the view moved by whole pixels
//   entry INDEX               "page x y": where the type list shows the entry's name
//   palette                   the 16 colours as "r g b", one after another
// A query that cannot be answered gets "error" and the reason.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/picker.h"
#include "editor/startup.h"
#include "format/byte_order.h"
#include "format/level_code.h"
#include "mapview/map_view.h"
#include "mapview/view.h"
#include "platform/console.h"
#include "platform/palette.h"
#include "platform/process.h"
#include "wad/wad_file.h"

namespace {
struct QueryError {
  std::string reason;
};

// What the program writes on its console while a level opens.
std::istringstream noInput;
std::ostringstream messages;

int32_t Number(std::istream& in) {
  int32_t value = 0;
  if (!(in >> value)) throw QueryError{"a number is missing"};
  return value;
}

LevelView ViewOf(std::istream& in) {
  LevelView view{};
  view.scale = static_cast<int16_t>(Number(in));
  view.xOffset = Number(in);
  view.yOffset = Number(in);
  if (view.scale < 1 || view.scale > kLargestScale) throw QueryError{"no such scale"};
  return view;
}

std::string Text(const LevelView& view) {
  return std::to_string(view.scale) + ' ' + std::to_string(view.xOffset) + ' ' + std::to_string(view.yOffset);
}

// The code the start-up gives the level of this marker.
int16_t LevelCodeOf(const std::string& marker) {
  std::vector<int16_t> codes;
  for (int episode = 1; episode <= 4; ++episode) {
    for (int level = 1; level <= 9; ++level) codes.push_back(EpisodeLevelCode(episode, level));
  }
  for (int map = 1; map <= kLastMap; ++map) codes.push_back(MapLevelCode(map));
  for (int16_t code : codes) {
    const bool inTable = std::any_of(std::begin(LevelTable), std::end(LevelTable),
                                     [&](const LevelTableRow& row) { return row.levelCode == code; });
    const bool known = inTable || IsFourthEpisodeLevel(code) || IsMapLevel(code);
    if (known && LevelMarkerName(code) == marker) return code;
  }
  throw QueryError{"no level " + marker};
}

std::string OpeningView(const std::string& marker, const std::string& folder) {
  const int16_t code = LevelCodeOf(marker);
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  messages.str("");
  LevelFile level;
  const auto view = std::make_unique<MapView>();
  bool opened = false;
  try {
    OpenWad(level);
    opened = true;
    OpenLevel(level, *view, code);
    opened = false;
    CloseWad(level);
  } catch (const ProgramEnd& end) {
    try {
      if (opened) CloseWad(level);
    } catch (const ProgramEnd&) {
    }
    std::filesystem::current_path(here);
    throw QueryError{"the program ended with " + std::to_string(end.exitCode) + ": " + messages.str()};
  }
  std::filesystem::current_path(here);
  return Text(view->current);
}

std::string Answer(const std::string& line) {
  std::istringstream in(line);
  std::string query;
  in >> query;
  if (query == "level") {
    std::string marker, folder;
    in >> marker >> std::ws;
    std::getline(in, folder);
    return OpeningView(marker, folder);
  }
  if (query == "row") {
    std::string marker;
    in >> marker;
    for (const LevelTableRow& row : LevelTable) {
      if (marker == row.mapName) return Text(row.view);
    }
    return "none";
  }
  if (query == "project") {
    const LevelView view = ViewOf(in);
    const int32_t x = Number(in);
    const int32_t y = Number(in);
    const ScreenPoint point = ProjectPoint(view, LowByte(x), HighByte(x), LowByte(y), HighByte(y));
    return std::to_string(point.sx) + ' ' + std::to_string(point.sy);
  }
  if (query == "unproject") {
    const LevelView view = ViewOf(in);
    const auto px = static_cast<int16_t>(Number(in));
    const auto py = static_cast<int16_t>(Number(in));
    const MapPoint point = UnprojectPoint(view, px, py);
    return std::to_string(point.x) + ' ' + std::to_string(point.y);
  }
  if (query == "zoom") {
    const LevelView view = ViewOf(in);
    const auto px = static_cast<int16_t>(Number(in));
    const auto py = static_cast<int16_t>(Number(in));
    const auto scale = static_cast<int16_t>(Number(in));
    return Text(ZoomedAbout(view, px, py, scale));
  }
  if (query == "pan") {
    const LevelView view = ViewOf(in);
    const int32_t columns = Number(in);
    return Text(PannedBy(view, columns, Number(in)));
  }
  if (query == "entry") {
    const auto index = static_cast<int16_t>(Number(in));
    if (index < 1) throw QueryError{"entries are counted from 1"};
    const ListPlace place = PlaceOfEntry(index);
    return std::to_string(place.page) + ' ' + std::to_string(place.x) + ' ' + std::to_string(place.y);
  }
  if (query == "palette") {
    std::string colours;
    for (uint32_t colour : kPalette) {
      colours += std::to_string(colour >> 16) + ' ' + std::to_string((colour >> 8) & 0xFF) + ' ' +
                 std::to_string(colour & 0xFF) + ' ';
    }
    colours.pop_back();
    return colours;
  }
  throw QueryError{"no such query: " + query};
}

// An answer is one line, whatever the reason's text holds.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}
}  // namespace

int main() {
  ConsoleAttach(noInput, messages);
  std::string line;
  while (std::getline(std::cin, line)) {
    try {
      std::cout << Answer(line) << std::endl;
    } catch (const QueryError& error) {
      std::cout << "error " << OneLine(error.reason) << std::endl;
    } catch (const std::exception& error) {
      std::cout << "error " << OneLine(error.what()) << std::endl;
    }
  }
  return 0;
}

// The type list and the pictures: the list narrowed on a typed letter, the
// picture box for a name, reading the pictures of each Freedoom file once (and
// what they take), and a redraw of freedoom2's MAP12 with pictures at the
// closest scales.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/type_filter.h"
#include "mapview/draw.h"
#include "mapview/fit_view.h"
#include "mapview/thing_kinds.h"
#include "mapview/thing_pictures.h"
#include "mapview/view.h"
#include "platform/data_files.h"
#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/testing/script_backend.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "wad/level_things.h"
#include "wad/sprites.h"
#include "wad/wad_file.h"

namespace {
using Clock = std::chrono::steady_clock;
double Milliseconds(Clock::duration span) { return std::chrono::duration<double, std::milli>(span).count(); }

void ReportTimes(benchmark::State& state, std::vector<double>& times) {
  std::sort(times.begin(), times.end());
  state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2];
  state.counters["worst_ms"] = times.empty() ? 0 : times.back();
}

int KindOf(int32_t type) { return static_cast<int>(KindOfType(static_cast<uint16_t>(type))); }

// The pictures of a copy of the installed file, read and decoded.
bool Pictures(benchmark::State& state, const char* installed, ThingPictures& pictures) {
  if (!std::filesystem::exists(installed)) {
    state.SkipWithError("the Freedoom file is not installed");
    return false;
  }
  TempFolder folder;
  std::filesystem::copy_file(installed, folder.File("game.wad"));
  SpriteLumps lumps;
  ReadSpriteLumps(folder.File("game.wad"), SpriteFramesWanted(), lumps);
  BuildThingPictures(lumps, pictures);
  return true;
}

// Reading and decoding once per game file, from a copy made beforehand; bytes is what the pictures keep.
void BM_ReadPictures(benchmark::State& state, const char* installed) {
  if (!std::filesystem::exists(installed)) {
    state.SkipWithError("the Freedoom file is not installed");
    return;
  }
  TempFolder folder;
  std::filesystem::copy_file(installed, folder.File("game.wad"));
  std::vector<double> times;
  ThingPictures pictures;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    SpriteLumps lumps;
    ReadSpriteLumps(folder.File("game.wad"), SpriteFramesWanted(), lumps);
    BuildThingPictures(lumps, pictures);
    times.push_back(Milliseconds(Clock::now() - t0));
  }
  ReportTimes(state, times);
  state.counters["bytes"] = static_cast<double>(pictures.sizeBytes);
  state.counters["types"] = static_cast<double>(pictures.types.size());
}
BENCHMARK_CAPTURE(BM_ReadPictures, freedoom1, QUILLMAP_FREEDOOM_WAD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadPictures, freedoom2, QUILLMAP_FREEDOOM2_WAD)->Unit(benchmark::kMillisecond);

// One typed letter's work in the list: the Doom II catalogue narrowed (letters
// "s", "sh", "sho", ... by turns, and a kind) and the panel drawn again with
// the names left, as the list does on each key.
void BM_NarrowOnALetter(benchmark::State& state) {
  ResetSystem({});
  OpenScriptGraphics();
  SetInstalledDataFolder(QUILLMAP_DATA_DIR);
  CatalogueTable catalogue;
  LoadCatalogue(catalogue, kDoomTwoCatalogue);
  const std::string typed = "shotgun";
  std::vector<double> times;
  size_t turn = 0;
  for (auto _ : state) {
    const std::string query = typed.substr(0, turn % typed.size());
    const int kind = static_cast<int>(turn / typed.size() % (kThingKindCount + 1)) - 1;
    ++turn;
    const Clock::time_point t0 = Clock::now();
    const std::vector<int16_t> left = NarrowedEntries(catalogue, query, kind, KindOf);
    SetFillStyle(SolidFill, Blue);
    Bar(100, 100, 540, 392);
    Rectangle(100, 100, 540, 392);
    SetColor(15);
    for (size_t p = 0; p < left.size() && p < 81; ++p) {
      OutTextXY(105 + 150 * static_cast<int32_t>(p / 27), 106 + 10 * static_cast<int32_t>(p % 27),
                std::string_view(catalogue.entries[static_cast<size_t>(left[p])].name).substr(0, 18));
    }
    OutTextXY(104, 382, "Find: " + query + "_");
    times.push_back(Milliseconds(Clock::now() - t0));
    benchmark::DoNotOptimize(left.data());
  }
  ReportTimes(state, times);
  ResetSystem();
}
BENCHMARK(BM_NarrowOnALetter)->Unit(benchmark::kMicrosecond);

// The box for the name under the pointer: cleared, framed and the type's picture
// fitted in, for each of freedoom2's types in turn (the spider mastermind the largest).
void BM_PictureBox(benchmark::State& state) {
  ThingPictures pictures;
  if (!Pictures(state, QUILLMAP_FREEDOOM2_WAD, pictures)) return;
  ResetSystem({});
  OpenScriptGraphics();
  std::vector<int32_t> types;
  for (const auto& [type, views] : pictures.types) types.push_back(type);
  std::vector<double> times;
  size_t turn = 0;
  for (auto _ : state) {
    const int32_t type = types[turn++ % types.size()];
    const Clock::time_point t0 = Clock::now();
    SetFillStyle(SolidFill, Blue);
    Bar(4, 100, 95, 220);
    Rectangle(4, 100, 95, 220);
    DrawPictureInBox(pictures, type, 6, 102, 93, 218, 15);
    times.push_back(Milliseconds(Clock::now() - t0));
  }
  ReportTimes(state, times);
  ResetSystem();
}
BENCHMARK(BM_PictureBox)->Unit(benchmark::kMicrosecond);

// freedoom2's MAP12 redrawn in the detail view with pictures, zoomed about the
// centre of its fitted view to the scale given (1 the closest), or in the
// fitted view (0); from a copy.
void BM_RedrawMap12WithPictures(benchmark::State& state) {
  ThingPictures pictures;
  if (!Pictures(state, QUILLMAP_FREEDOOM2_WAD, pictures)) return;
  TempFolder folder;
  std::filesystem::copy_file(QUILLMAP_FREEDOOM2_WAD, folder.File("doom.wad"));
  ResetSystem();
  OpenScriptGraphics();
  std::filesystem::current_path(folder.path());
  OpenWad(Level());
  const int16_t code = MapLevelCode(12);
  LocateLevelLumps(Level(), SelectLevel(View().current, code));
  FitViewToLevel(Level(), View(), std::nullopt);
  CountThings(Level());
  const auto scale = static_cast<int16_t>(state.range(0));
  if (scale != 0) View().current = ZoomedAbout(View().current, 320, 240, scale);
  View().detail = true;
  View().pictures = &pictures;
  std::vector<double> times;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    RedrawLevel(Level(), View(), {});
    times.push_back(Milliseconds(Clock::now() - t0));
  }
  ReportTimes(state, times);
  state.counters["scale"] = View().current.scale;
  // The things the redraw shows as pictures: on the screen and wide enough.
  int shown = 0;
  ForEachThing(Level(), [&](const Thing& thing) {
    bool mirrored = false;
    const ThingPicture* picture = PictureOf(pictures, thing.type, thing.angle, mirrored);
    const ScreenPoint point = ProjectThing(View().current, thing.x, thing.y);
    shown += picture != nullptr && picture->width / View().current.scale >= kNarrowestPicture && point.sx >= 0 &&
             point.sx < kScreenWidth && point.sy >= 0 && point.sy < kScreenHeight;
  });
  state.counters["pictures"] = shown;
  ResetSystem();
}
BENCHMARK(BM_RedrawMap12WithPictures)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

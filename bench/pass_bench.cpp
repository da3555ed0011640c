// Speed of the passes over the game file: the hit test through the file layer
// against the same scan of records already in memory, one editing-loop pass,
// drawing the largest map, and one write-back with its flush.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "mapview/draw.h"
#include "mapview/fit_view.h"
#include "mapview/thing_at_point.h"
#include "mapview/view.h"
#include "platform/crt.h"
#include "platform/process.h"
#include "platform/testing/script_backend.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
constexpr int kThings = 10000;
constexpr int16_t kE1M1 = 11;
// Records 1 to 4 stand here, so the pointer's first place holds no editable thing.
constexpr int16_t kMissX = 4;
constexpr int16_t kMissY = 4;
constexpr int kPassesPerRun = 500;

ThingSpec ThingAtScreen(int16_t sx, int16_t sy, int16_t type) {
  const MapPoint point = UnprojectPoint(View().current, sx, sy);
  return ThingSpec{static_cast<int16_t>(point.x), static_cast<int16_t>(point.y), 90, type, 7};
}

// E1M1 with 10,000 editable things spread over the screen below and right of (20, 30).
class ThingLevel {
 public:
  ThingLevel() {
    ResetSystem();
    SelectLevel(View().current, kE1M1);
    std::vector<ThingSpec> things(4, ThingAtScreen(kMissX, kMissY, 1));
    uint32_t seed = 12345;
    while (things.size() < 4 + kThings) {
      seed = seed * 1664525u + 1013904223u;
      const auto sx = static_cast<int16_t>(20 + (seed >> 8) % 600);
      const auto sy = static_cast<int16_t>(30 + (seed >> 20) % 440);
      things.push_back(ThingAtScreen(sx, sy, 3001));
    }
    std::vector<VertexSpec> box;
    for (auto [sx, sy] : {std::pair{10, 20}, {630, 20}, {630, 470}, {10, 470}}) {
      const ThingSpec corner = ThingAtScreen(static_cast<int16_t>(sx), static_cast<int16_t>(sy), 0);
      box.push_back({corner.x, corner.y});
    }
    WadBuilder wad;
    AddLevel(wad, "E1M1", things, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}, box);
    bytes = wad.WriteTo(folder);
    thingsStart = wad.LumpStart(1);
    ResetSystem();
  }
  ~ThingLevel() { ResetSystem(); }

  void Open() {
    OpenWad(Level());
    SelectLevel(View().current, kE1M1);
    LocateLevelLumps(Level(), "E1M1");
    CountThings(Level());
  }

  TempFolder folder;
  std::string bytes;
  int32_t thingsStart = 0;
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration span) { return std::chrono::duration<double>(span).count(); }

// The floor: the same records in memory, projected and compared the same way.
int16_t ScanInMemory(const std::vector<ThingRecord>& records, int16_t px, int16_t py) {
  for (size_t i = 0; i < records.size(); ++i) {
    const ThingRecord& t = records[i];
    const ScreenPoint point = ProjectPoint(View().current, t.xLow, t.xHigh, t.yLow, t.yHigh);
    if (int32_t{px} == point.sx && int32_t{py} == point.sy) return static_cast<int16_t>(i + 1);
  }
  return -1;
}

// The time shown is that of FindThingAt through the file layer; the floor is
// timed in the same iterations, turn about, so that a busy machine slows both alike.
void BM_FindThingAtMiss(benchmark::State& state) {
  ThingLevel level;
  try {
    level.Open();
  } catch (const ProgramEnd& end) {
    state.SkipWithError(("the level did not open, code " + std::to_string(end.exitCode)).c_str());
    return;
  }
  static_assert(sizeof(ThingRecord) == 10);
  std::vector<ThingRecord> records(kThings);
  std::memcpy(records.data(), level.bytes.data() + level.thingsStart + 40, sizeof(ThingRecord) * kThings);
  if (Level().thingCount != kThings || FindThingAt(Level(), View(), kMissX, kMissY).thing != -1 || ScanInMemory(records, kMissX, kMissY) != -1) {
    state.SkipWithError("the fixture is not 10,000 things missing the point");
    return;
  }
  double fileSeconds = 0;
  double floorSeconds = 0;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    benchmark::DoNotOptimize(FindThingAt(Level(), View(), kMissX, kMissY).thing);
    const Clock::time_point t1 = Clock::now();
    benchmark::DoNotOptimize(ScanInMemory(records, kMissX, kMissY));
    const Clock::time_point t2 = Clock::now();
    fileSeconds += Seconds(t1 - t0);
    floorSeconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.counters["floor"] = benchmark::Counter(floorSeconds, benchmark::Counter::kAvgIterations);
  state.counters["x_floor"] = floorSeconds > 0 ? fileSeconds / floorSeconds : 0;
  state.SetItemsProcessed(state.iterations() * kThings);
}
BENCHMARK(BM_FindThingAtMiss)->UseManualTime();

// One pass of the loop in Idle with the pointer on no thing. A pass reads at
// most one key, so a script of N keys and ESC runs exactly N + 1 passes; the
// run of ESC alone is taken off, which leaves the start-up and the exit out.
void MeasurePasses(benchmark::State& state, const std::string& consoleInput) {
  std::vector<ScriptEvent> keys(kPassesPerRun, KeyAt(0, 'a'));
  keys.push_back(KeyAt(0, 27));
  for (auto _ : state) {
    std::vector<ScriptEvent> script = keys;
    const Clock::time_point t0 = Clock::now();
    const ProgramResult once = RunProgram(consoleInput, {KeyAt(0, 27)});
    const Clock::time_point t1 = Clock::now();
    const ProgramResult many = RunProgram(consoleInput, std::move(script));
    const Clock::time_point t2 = Clock::now();
    if (once.exitCode != 0 || many.exitCode != 0 || Session().hover.thing != -1) {
      state.SkipWithError(("the runs did not end by ESC in Idle: " + many.console).c_str());
      return;
    }
    state.SetIterationTime(Seconds(t2 - t1) - Seconds(t1 - t0));
  }
  // The time of one iteration is that of kPassesPerRun passes; the counter gives one pass.
  state.counters["pass"] = benchmark::Counter(kPassesPerRun, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}

void BM_EditLoopPass10000Things(benchmark::State& state) {
  ThingLevel level;
  std::filesystem::copy_file(QUILLMAP_DATA_DIR "/EDITOR.DAT", level.folder.File("editor.dat"));
  MeasurePasses(state, "1\n1\n");
}
BENCHMARK(BM_EditLoopPass10000Things)->UseManualTime();

struct LargestLevel {
  int16_t levelCode = 0;
  std::string mapName;
  int32_t linedefs = 0;
};

// The level of E1M1 to E3M9 with the most linedefs, in the game file of the current directory.
LargestLevel FindLargestLevel() {
  LargestLevel largest;
  for (const LevelTableRow& row : LevelTable) {
    OpenWad(Level());
    LocateLevelLumps(Level(), row.mapName);
    const int32_t linedefs = (Level().lumps.linedefs.end - Level().lumps.linedefs.start) / 14;
    if (linedefs > largest.linedefs) largest = {row.levelCode, row.mapName, linedefs};
    CloseWad(Level());
  }
  return largest;
}

// A copy of freedoom1.wad in a fresh folder, and its largest level; false when the file is missing.
bool FreedoomCopy(benchmark::State& state, const TempFolder& folder, LargestLevel& largest) {
  if (!std::filesystem::exists(QUILLMAP_FREEDOOM_WAD)) {
    state.SkipWithError(QUILLMAP_FREEDOOM_WAD " is not installed");
    return false;
  }
  std::filesystem::copy_file(QUILLMAP_FREEDOOM_WAD, folder.File("doom.wad"));
  ResetSystem();
  try {
    largest = FindLargestLevel();
  } catch (const ProgramEnd& end) {
    state.SkipWithError(("freedoom1.wad could not be read, code " + std::to_string(end.exitCode)).c_str());
    return false;
  }
  state.SetLabel(largest.mapName + ", " + std::to_string(largest.linedefs) + " linedefs");
  return true;
}

void BM_EditLoopPassFreedoom(benchmark::State& state) {
  TempFolder folder;
  LargestLevel largest;
  if (!FreedoomCopy(state, folder, largest)) return;
  std::filesystem::copy_file(QUILLMAP_DATA_DIR "/EDITOR.DAT", folder.File("editor.dat"));
  const std::string input = std::to_string(EpisodeOf(largest.levelCode)) + "\n" + std::to_string(LevelOf(largest.levelCode)) + "\n";
  MeasurePasses(state, input);
  ResetSystem();
}
BENCHMARK(BM_EditLoopPassFreedoom)->UseManualTime();

void BM_DrawLevelFreedoom(benchmark::State& state) {
  TempFolder folder;
  LargestLevel largest;
  if (!FreedoomCopy(state, folder, largest)) return;
  ResetSystem({});
  OpenScriptGraphics();
  OpenWad(Level());
  SelectLevel(View().current, largest.levelCode);
  LocateLevelLumps(Level(), largest.mapName);
  for (auto _ : state) {
    DrawLevel(Level(), View());
  }
  state.counters["linedefs"] = largest.linedefs;
  ResetSystem();
}
BENCHMARK(BM_DrawLevelFreedoom);

// The largest of freedoom2.wad's maps, in a copy in the folder; false when the file is missing.
bool Freedoom2Copy(benchmark::State& state, const TempFolder& folder, LargestLevel& largest) {
  if (!std::filesystem::exists(QUILLMAP_FREEDOOM2_WAD)) {
    state.SkipWithError(QUILLMAP_FREEDOOM2_WAD " is not installed");
    return false;
  }
  std::filesystem::copy_file(QUILLMAP_FREEDOOM2_WAD, folder.File("doom.wad"));
  ResetSystem();
  try {
    for (int map = 1; map <= kLastMap; ++map) {
      OpenWad(Level());
      const int16_t code = MapLevelCode(map);
      const std::string name = SelectLevel(View().current, code);
      LocateLevelLumps(Level(), name);
      const int32_t linedefs = (Level().lumps.linedefs.end - Level().lumps.linedefs.start) / 14;
      if (linedefs > largest.linedefs) largest = {code, name, linedefs};
      CloseWad(Level());
    }
  } catch (const ProgramEnd& end) {
    state.SkipWithError(("freedoom2.wad could not be read, code " + std::to_string(end.exitCode)).c_str());
    return false;
  }
  state.SetLabel(largest.mapName + ", " + std::to_string(largest.linedefs) + " linedefs");
  return true;
}

// The whole picture again, as a zoom or a pan draws it, in the level's opening
// view (range 0) or zoomed about the centre to the scale given; median and worst of all runs.
void MeasureRedraw(benchmark::State& state, const LargestLevel& largest) {
  ResetSystem();
  OpenScriptGraphics();
  OpenWad(Level());
  SelectLevel(View().current, largest.levelCode);
  LocateLevelLumps(Level(), largest.mapName);
  FitViewToLevel(Level(), View(), IsMapLevel(largest.levelCode) ? std::nullopt : std::optional(View().current));
  CountThings(Level());
  const auto scale = static_cast<int16_t>(state.range(0));
  if (scale != 0) View().current = ZoomedAbout(View().current, 320, 240, scale);
  std::vector<double> times;
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    RedrawLevel(Level(), View(), {});
    times.push_back(Seconds(Clock::now() - t0));
  }
  std::sort(times.begin(), times.end());
  state.counters["scale"] = View().current.scale;
  state.counters["median_ms"] = times.empty() ? 0 : 1000 * times[times.size() / 2];
  state.counters["worst_ms"] = times.empty() ? 0 : 1000 * times.back();
  ResetSystem();
}

void BM_RedrawFreedoom(benchmark::State& state) {
  TempFolder folder;
  LargestLevel largest;
  if (FreedoomCopy(state, folder, largest)) MeasureRedraw(state, largest);
}
BENCHMARK(BM_RedrawFreedoom)->Arg(0)->Arg(1)->Arg(4)->Arg(51)->Unit(benchmark::kMillisecond);

void BM_RedrawFreedoom2(benchmark::State& state) {
  TempFolder folder;
  LargestLevel largest;
  if (Freedoom2Copy(state, folder, largest)) MeasureRedraw(state, largest);
}
BENCHMARK(BM_RedrawFreedoom2)->Arg(0)->Arg(1)->Arg(4)->Arg(51)->Unit(benchmark::kMillisecond);

void BM_WriteBackLastThing(benchmark::State& state) {
  ThingLevel level;
  level.Open();
  // Two places in turn, so every write-back changes the record.
  const MapPoint places[2] = {UnprojectPoint(View().current, 100, 100), UnprojectPoint(View().current, 101, 100)};
  int turn = 0;
  for (auto _ : state) {
    const MapPoint& place = places[turn];
    turn ^= 1;
    WriteBackThing(Level(), TestRun().journal, Level().thingCount, {.position = MapPosition{place.x, place.y}});
  }
}
BENCHMARK(BM_WriteBackLastThing)->Unit(benchmark::kMicrosecond);

// Opening another level from the window, the largest of freedoom2.wad and the
// map before it in turn (Page Up, then Page Down): a run of N opens less a run
// of none, divided by N; each open reads the level and draws its whole picture.
void BM_OpenOtherLevelFreedoom2(benchmark::State& state) {
  TempFolder folder;
  LargestLevel largest;
  if (!Freedoom2Copy(state, folder, largest)) return;
  std::filesystem::copy_file(QUILLMAP_DATA_DIR "/EDITOR.DAT", folder.File("editor.dat"));
  std::filesystem::copy_file(QUILLMAP_DATA_DIR "/EDITOR2.DAT", folder.File("editor2.dat"));
  const std::string input = std::to_string(MapOf(largest.levelCode)) + "\n";
  constexpr int kOpens = 20;
  std::vector<ScriptEvent> keys;
  for (int i = 0; i < kOpens; ++i) {
    keys.push_back(KeyAt(0, kExtendedKey));
    keys.push_back(KeyAt(0, i % 2 == 0 ? kPageUpScanCode : kPageDownScanCode));
  }
  keys.push_back(KeyAt(0, 27));
  for (auto _ : state) {
    const Clock::time_point t0 = Clock::now();
    const ProgramResult once = RunProgram(input, {KeyAt(0, 27)});
    const Clock::time_point t1 = Clock::now();
    const ProgramResult many = RunProgram(input, keys);
    const Clock::time_point t2 = Clock::now();
    if (once.exitCode != 0 || many.exitCode != 0 || ScriptWindowTitle() != "Quillmap - " + largest.mapName) {
      state.SkipWithError(("the runs did not end on the level they began on: " + many.console).c_str());
      return;
    }
    state.SetIterationTime((Seconds(t2 - t1) - Seconds(t1 - t0)) / kOpens);
  }
  ResetSystem();
}
BENCHMARK(BM_OpenOtherLevelFreedoom2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

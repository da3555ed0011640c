// Speed of the check: the whole check (the lumps read from the file, then the
// rules and the counts) of freedoom2 MAP12 and of a level of 65,000 lines and
// 10,000 things. Target: each under 100 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "check/level_check.h"
#include "platform/binfile.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/level_lumps.h"

namespace {
const char* const kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// Reads the level's lumps from the file and checks it; the problems found.
size_t CheckFromFile(const std::string& path, const std::string& marker) {
  BinaryFile file;
  if (FileOpenReadOnly(file, path) != 0) return 0;
  WadDirectory directory;
  size_t problems = 0;
  if (ReadWadDirectory(file, directory).empty()) {
    for (const size_t entry : LevelMarkerEntries(directory)) {
      if (directory.entries[entry].name != marker) continue;
      LevelData level;
      if (ReadLevelData(file, directory, entry, level).empty()) problems = CheckLevel(level, marker.starts_with("MAP")).problems.size();
      break;
    }
  }
  FileClose(file);
  return problems;
}

void BM_CheckFreedoom2Map12(benchmark::State& state) {
  if (!std::filesystem::exists(kFreedoom2)) {
    state.SkipWithError("freedoom2.wad is not installed");
    return;
  }
  TempFolder folder;
  std::filesystem::copy_file(kFreedoom2, folder.File("freedoom2.wad"));
  for (auto _ : state) benchmark::DoNotOptimize(CheckFromFile(folder.File("freedoom2.wad"), "MAP12"));
}
BENCHMARK(BM_CheckFreedoom2Map12)->Unit(benchmark::kMillisecond);

// A grid of 181 by 181 vertices 64 apart, joined by 65,160 lines, two-sided
// inside and one-sided round the edge, and 10,000 monsters and barrels spread
// over it, some across lines and some in each other.
void BM_CheckLargeLevel(benchmark::State& state) {
  constexpr int kSide = 181, kStep = 64, kThings = 10000;
  SidedLevelSpec level;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) level.vertices.push_back({static_cast<int16_t>(x * kStep - 5760), static_cast<int16_t>(y * kStep - 5760)});
  }
  auto at = [](int x, int y) { return static_cast<uint16_t>(y * kSide + x); };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x + 1 < kSide; ++x) {
      const bool edge = y == 0 || y == kSide - 1;
      // Along the bottom edge the room lies to the left going west to east: run it east to west.
      LinedefSpec row = y == 0 ? LinedefSpec{at(x + 1, y), at(x, y)} : LinedefSpec{at(x, y), at(x + 1, y)};
      row.left = edge ? 0xFFFF : 0;
      level.linedefs.push_back(row);
    }
  }
  for (int x = 0; x < kSide; ++x) {
    for (int y = 0; y + 1 < kSide; ++y) {
      const bool west = x == 0, east = x == kSide - 1;
      // Along the east edge the room lies to the right going north to south.
      LinedefSpec column = east ? LinedefSpec{at(x, y + 1), at(x, y)} : LinedefSpec{at(x, y), at(x, y + 1)};
      column.left = west || east ? 0xFFFF : 0;
      level.linedefs.push_back(column);
    }
  }
  uint32_t seed = 12345;
  for (int i = 0; i < kThings; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const auto x = static_cast<int16_t>(-5700 + static_cast<int>((seed >> 8) % 11400));
    const auto y = static_cast<int16_t>(-5700 + static_cast<int>((seed >> 16) % 11400));
    level.things.push_back({x, y, 90, static_cast<int16_t>(i % 3 == 0 ? 2035 : 3001), 7});
  }
  TempFolder folder;
  WadBuilder wad;
  AddSidedLevel(wad, "MAP01", level);
  wad.WriteTo(folder, "large.wad");
  size_t problems = 0;
  for (auto _ : state) benchmark::DoNotOptimize(problems = CheckFromFile(folder.File("large.wad"), "MAP01"));
  state.counters["lines"] = static_cast<double>(level.linedefs.size());
  state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_CheckLargeLevel)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();

// Speed of an edit operation on disk with its journal: 1,000 moves written in
// place as one write, and 1,000 removals as one new list, on a level of 5,000
// things. Each run starts from the same file and an empty journal; the median
// of the repetitions is the figure (target: under 20 ms each).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/system_reset.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/edit_operation.h"

namespace {
constexpr int kThings = 5000;
constexpr int kEdits = 1000;

class OperationLevel {
 public:
  OperationLevel() {
    std::vector<ThingSpec> things(kThings + kReservedThings);
    for (size_t i = 0; i < things.size(); ++i) {
      things[i] = {static_cast<int16_t>(i % 3000), static_cast<int16_t>(i / 3000), 90, 3001, 7};
    }
    WadBuilder wad;
    AddLevel(wad, "E1M1", things, {{0, 1, 1}}, {{0, 0}, {8, 8}});
    original_ = wad.WriteTo(folder_);
  }
  // The original file and an empty journal, opened as a run opens them.
  void Afresh() {
    ResetLevelState();
    folder_.Write("doom.wad", original_);
    std::filesystem::remove_all(folder_.JournalFolder());
    OpenWad(Level());
    LocateLevelLumps(Level(), "E1M1");
    CountThings(Level());
    OpenJournal(TestRun().journal, Level().file);
  }

 private:
  TempFolder folder_;
  std::string original_;
};

void RunOperation(benchmark::State& state, const EditOperation& operation) {
  OperationLevel level;
  for (auto _ : state) {
    state.PauseTiming();
    level.Afresh();
    state.ResumeTiming();
    if (!CommitOperation(Level(), TestRun().journal, operation).written) state.SkipWithError("refused");
  }
  ResetLevelState();
}

void BM_Operation1000Moves(benchmark::State& state) {
  EditOperation operation;
  for (int i = 0; i < kEdits; ++i) operation.edits.push_back({1 + i * (kThings / kEdits), {.position = MapPosition{-i, i}}});
  RunOperation(state, operation);
}
BENCHMARK(BM_Operation1000Moves)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_Operation1000Removals(benchmark::State& state) {
  EditOperation operation;
  for (int i = 0; i < kEdits; ++i) operation.edits.push_back({1 + i * (kThings / kEdits), {.removed = true}});
  RunOperation(state, operation);
}
BENCHMARK(BM_Operation1000Removals)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);
}  // namespace

BENCHMARK_MAIN();

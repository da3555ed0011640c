// Replays, through the fuzz targets' own runs, every input that once made a
// target fail (tests/fuzz/regressions/) and the seed corpora, so that the
// ordinary and the sanitizer builds see them as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {
const std::filesystem::path kFuzzDir = std::filesystem::path(QUILLMAP_DATA_DIR) / ".." / "tests" / "fuzz";

// Gathers a target's files from both sets. A set without a folder for the target is skipped, since
// directory_iterator would throw on it.
std::vector<std::filesystem::path> InputsOf(const std::string& target) {
  std::vector<std::filesystem::path> inputs;
  for (const char* set : {"regressions", "corpus"}) {
    const auto folder = kFuzzDir / set / target;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& file : std::filesystem::directory_iterator(folder)) inputs.push_back(file.path());
  }
  // Directory order is unspecified; sorting keeps the replay order the same from run to run.
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

using Run = InputOutcome (*)(const uint8_t*, size_t);

void ReplayAll(const std::string& target, Run run) {
  const auto inputs = InputsOf(target);
  // Stops a wrong path or an empty folder from passing as a replay of nothing.
  ASSERT_FALSE(inputs.empty()) << "no inputs for " << target;
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.string());
    // The runs work on global state such as Catalogue() and Level(), so each input starts from a
    // reset.
    ResetSystem();
    TempFolder folder;
    const std::string bytes = ReadFileBytes(input.string());
    const InputOutcome outcome = run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Only the fault counts: a run that ended early with an exit code still passes, and a failure
    // here lets the remaining inputs run.
    EXPECT_EQ(outcome.fault, "");
  }
  ResetSystem();
}
}  // namespace

TEST(FuzzRegressions, CatalogueInputsEndInOrder) { ReplayAll("catalogue", RunCatalogueInput); }

// When a thing was written back, its ten bytes may differ; all others must match.
TEST(FuzzRegressions, WadInputsEndInOrderAndLeaveTheFileAsItWas) { ReplayAll("wad", RunWadInput); }

TEST(FuzzRegressions, JournalInputsReadAsAHistoryThatRoundTrips) { ReplayAll("journal", RunJournalInput); }

TEST(FuzzRegressions, SpriteInputsDecodeOrDrawTheCross) { ReplayAll("sprites", RunSpritesInput); }
TEST(FuzzRegressions, CheckInputsNameOnlyWhatTheLevelHoldsAndLeaveTheFile) { ReplayAll("check", RunCheckInput); }

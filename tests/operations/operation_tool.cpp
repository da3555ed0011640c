// Commits an edit operation on doom.wad in the current folder, or undoes every
// step of its journal, as the program would; run under strace by
// operation_crash.py, which kills it at each write and sync.
//   make FOLDER          writes the fixture's doom.wad into FOLDER
//   commit in-place      three moves and a flag, records rewritten in place
//   commit list          moves, two removals and two additions: a new list
//   undo                 every step undone; exit 2 when one is refused
#include <cstdio>
#include <string>
#include <vector>

#include "support/wad_builder.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "wad/edit_operation.h"
#include "wad/records.h"
#include "wad/things_lump.h"
#include "wad/wad_file.h"

namespace {
std::string Fixture() {
  std::vector<ThingSpec> things;
  for (int i = 0; i < 16; ++i) {
    things.push_back({static_cast<int16_t>(100 * i), static_cast<int16_t>(-50 * i), 90, 3001, 7});
  }
  WadBuilder wad;
  AddLevel(wad, "E1M1", things, {{0, 1, 1}}, {{0, 0}, {8, 8}});
  return wad.Build();
}

EditOperation OperationOf(const std::string& kind) {
  ThingRecord added{};
  added.typeLow = 0xF3;
  added.typeHigh = 0x07;
  added.flagsLow = kAllSkills;
  if (kind == "in-place") {
    return {{{1, {.position = MapPosition{-10, 20}}},
             {6, {.position = MapPosition{30, -40}}},
             {9, {.flagsFlip = kAmbush}},
             {12, {.position = MapPosition{50, 60}}}}};
  }
  return {{{2, {.position = MapPosition{-10, 20}}},
           {3, {.removed = true}},
           {0, {.added = added}},
           {10, {.removed = true}},
           {11, {.flagsFlip = kAmbush}},
           {0, {.added = added}}}};
}
}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "make") {
    WriteFileBytes(args[1] + "/doom.wad", Fixture());
    return 0;
  }
  LevelFile level;
  UndoJournalRecord journal;
  OpenLevelAndJournal(level, journal, "E1M1");
  if (!journal.problem.empty()) {
    std::fprintf(stderr, "journal: %s\n", journal.problem.c_str());
    return 3;
  }
  // As the program's start-up: the space a step that never reached the file appended is given back.
  SettleAppendedSpace(level, journal);
  int code = 0;
  if (args.size() == 2 && args[0] == "commit") {
    code = CommitOperation(level, journal, OperationOf(args[1])).written ? 0 : 2;
  } else if (args.size() == 1 && args[0] == "undo") {
    for (;;) {
      const StepOutcome outcome = TakeJournalStep(level, journal, true).outcome;
      if (outcome == StepOutcome::NothingLeft) break;
      if (outcome != StepOutcome::Written) {
        code = 2;
        break;
      }
    }
  } else {
    std::fprintf(stderr, "usage: operation_tool make FOLDER | commit in-place|list | undo\n");
    code = 64;
  }
  CloseJournal(journal);
  CloseWad(level);
  return code;
}

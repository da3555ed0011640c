// quillmap-check FILE [LEVEL...]: the check of every level, or of those named,
// on standard output; the file is opened for reading only and no display is used.
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "check/check_report.h"
#include "check/level_check.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/data_files.h"
#include "platform/process.h"
#include "wad/level_lumps.h"

namespace {
// Warnings and notes leave the status at 0. Status 2 also covers a call without arguments, a level
// the file lacks and a report that could not be written.
constexpr int kExitClean = 0, kExitErrors = 1, kExitUnreadable = 2;

const char* const kUsage =
    "Usage: quillmap-check FILE [LEVEL...]\n"
    "Checks the things of every level of the game file FILE, or of the levels named\n"
    "(E1M1, MAP01), as the engine will meet them, and counts them by skill and mode.\n"
    "Exit status: 0 no error, 1 an error found, 2 the file cannot be read.\n";

void WriteError(const std::string& line) { std::fprintf(stderr, "quillmap-check: %s\n", line.c_str()); }

// The names of the user's catalogue of the level's game, when one is found and sound.
class Namer {
 public:
  // Returns "" when there is no name to give, whatever the reason. A catalogue is loaded at the
  // first question about its game, so a run that never asks loads none.
  std::string NameOf(bool doomTwo, int32_t type) {
    std::optional<CatalogueTable>& table = doomTwo ? doomTwo_ : first_;
    if (!tried_[doomTwo]) {
      // Set before the attempt, so a load that fails is not tried again and its message appears
      // once.
      tried_[doomTwo] = true;
      const char* file = doomTwo ? kDoomTwoCatalogue : kFirstGameCatalogue;
      BinaryFile probe;
      const std::string path = FindDataFile(file);
      // Having no catalogue is an ordinary case: when the probe fails, the loader is not called
      // and nothing is written.
      if (FileOpenReadOnly(probe, path) == 0) {
        FileClose(probe);
        // The loader's own messages go to standard error: standard output holds the report only.
        std::istringstream noInput;
        std::ostringstream messages;
        ConsoleAttach(noInput, messages);
        try {
          // Filled aside and moved in only when complete, so a load that throws leaves table
          // empty.
          CatalogueTable loaded;
          LoadCatalogue(loaded, file);
          table = std::move(loaded);
        } catch (const ProgramEnd&) {
          WriteError(std::string("the names of ") + file + " are left out: " + messages.str());
        }
        // Reached after a good load and after a ProgramEnd alike. The console must let go of the
        // two local streams before this block ends.
        ConsoleAttachStandard();
      }
    }
    // Index 0 stands for a type the catalogue does not hold.
    if (!table || CatalogueIndexOfType(*table, type) == 0) return "";
    return CatalogueNameOfType(*table, type);
  }

 private:
  std::optional<CatalogueTable> first_, doomTwo_;
  bool tried_[2] = {false, false};
};

int Run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUnreadable;
  }
  if (arguments[0] == "-h" || arguments[0] == "--help") {
    std::fputs(kUsage, stdout);
    return kExitClean;
  }
  const std::string& path = arguments[0];
  BinaryFile file;
  if (const int result = FileOpenReadOnly(file, path); result != 0) {
    WriteError(path + " cannot be opened (error " + std::to_string(result) + ")");
    return kExitUnreadable;
  }
  WadDirectory directory;
  if (const std::string problem = ReadWadDirectory(file, directory); !problem.empty()) {
    WriteError(path + " cannot be read as a game file: " + problem);
    FileClose(file);
    return kExitUnreadable;
  }
  // Each level once, the first of its name, as the editor opens it.
  std::map<std::string, size_t> firstEntry;
  // The map sorts by name, so the order of the file is kept here for a run that names no level.
  std::vector<std::string> order;
  for (const size_t entry : LevelMarkerEntries(directory)) {
    if (firstEntry.emplace(directory.entries[entry].name, entry).second) order.push_back(directory.entries[entry].name);
  }
  std::vector<std::string> wanted(arguments.begin() + 1, arguments.end());
  // All the names are tested before the first report, so a misspelt one leaves no partial output.
  // A name given twice is reported twice.
  for (const std::string& level : wanted) {
    if (firstEntry.count(level) == 0) {
      WriteError(path + " holds no level " + level);
      FileClose(file);
      return kExitUnreadable;
    }
  }
  if (wanted.empty()) wanted = order;
  Namer namer;
  bool errors = false;
  for (const std::string& marker : wanted) {
    LevelData level;
    // The first level that cannot be read ends the run, though the reports of those before it are
    // already written.
    if (const std::string problem = ReadLevelData(file, directory, firstEntry[marker], level); !problem.empty()) {
      WriteError(path + ", " + marker + ": " + problem);
      FileClose(file);
      return kExitUnreadable;
    }
    const bool doomTwo = marker.starts_with("MAP");
    const LevelCheck check = CheckLevel(level, doomTwo);
    // Stays true once set, so one level with an error decides the exit status of the whole run.
    errors = errors || ProblemsOf(check, Severity::Error) > 0;
    for (const std::string& line : ReportLines(marker, check, [&](int32_t type) { return namer.NameOf(doomTwo, type); })) {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
    }
  }
  FileClose(file);
  // Output is buffered, so a full disk may show only at the flush; ferror tells of a write that
  // failed earlier.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    WriteError("the report could not be written");
    return kExitUnreadable;
  }
  return errors ? kExitErrors : kExitClean;
}
}  // namespace

// A ProgramEnd that gets this far gives status 2. One thrown while names are loaded is caught in
// Namer, and the check goes on without them.
int main(int argc, char** argv) {
  try {
    return Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const ProgramEnd&) {
    return kExitUnreadable;
  }
}

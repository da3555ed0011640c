// One fuzz input run through the program's own passes. Shared by the fuzz
// targets and by the unit test that replays the inputs they once failed on,
// so both see exactly the same run. Needs nothing but the core library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include "catalogue/catalogue.h"
#include "check/level_check.h"
#include "mapview/draw.h"
#include "mapview/fit_view.h"
#include "mapview/thing_at_point.h"
#include "mapview/thing_pictures.h"
#include "mapview/view.h"
#include "platform/binfile.h"
#include "platform/console.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "history/journal.h"
#include "wad/level_lumps.h"
#include "wad/records.h"
#include "wad/sprites.h"
#include "wad/wad_file.h"
#include "support/system_reset.h"

struct InputOutcome {
  int exitCode = -1;  // -1: the passes ran to their end
  std::string fault;  // empty while every invariant held
};

namespace fuzz_inputs {

// Both files are opened by name in the current directory, as the program does.
inline void WriteFile(const char* name, const uint8_t* data, size_t size) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

inline std::string ReadFile(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The messages and the run time's report go nowhere; a fresh stream per input
// keeps the memory of one run from growing.
struct QuietConsole {
  std::istringstream input;
  std::ostringstream output;
  QuietConsole() { ConsoleAttach(input, output); }
  ~QuietConsole() { ConsoleAttachStandard(); }
};


}  // namespace fuzz_inputs

// The bytes are editor.dat; LoadCatalogue reads and tests it.
inline InputOutcome RunCatalogueInput(const uint8_t* data, size_t size) {
  InputOutcome outcome;
  Catalogue() = CatalogueTable{};
  fuzz_inputs::WriteFile("editor.dat", data, size);
  {
    fuzz_inputs::QuietConsole console;
    try {
      LoadCatalogue(Catalogue());
    } catch (const ProgramEnd& end) {
      outcome.exitCode = end.exitCode;
    }
  }
  // The table is filled up to lastIndex on every way out.
  if (Catalogue().lastIndex < 0 || static_cast<size_t>(Catalogue().lastIndex) + 1 != Catalogue().entries.size()) {
    outcome.fault = "lastIndex " + std::to_string(Catalogue().lastIndex) + " outside the table";
    return outcome;
  }
  for (const CatalogueEntry& entry : Catalogue().entries) {
    if (entry.name.size() > 255) outcome.fault = "a name longer than 255 characters";
  }
  // The lookups over the table as loaded; neither looks at the last entry.
  const CatalogueEntry& last = Catalogue().entries[Catalogue().lastIndex];
  const int16_t index = CatalogueIndexOf(Catalogue(), last.typeLowValue, last.typeHighValue);
  if (index < 0 || index >= std::max<int16_t>(Catalogue().lastIndex, 1)) {
    outcome.fault = "CatalogueIndexOf gave " + std::to_string(index);
  }
  if (CatalogueNameOf(Catalogue(), last.typeLowValue, last.typeHighValue).size() > 255) outcome.fault = "a name too long";
  return outcome;
}

// The first byte chooses the level (one of the 27 rows, then E4M1 to E4M9),
// the next four the pointer's point (little-endian x, y, taken within the
// screen as the pointer is); the rest is doom.wad. The passes are the
// program's start-up from OpenWad to DrawThings, one hit test, and the
// write-back of the thing found (else of the thing the point's x names): a
// move to the point, with a retype, a turn and an ambush switch as the point's
// coordinates are odd.
constexpr size_t kWadInputPrefixBytes = 5;
constexpr size_t kFourthEpisodeLevels = 9;

namespace fuzz_inputs {
// The file is the input but for the ten bytes of thing n, and the record lies
// clear of the header and of the directory.
inline std::string WriteBackFault(const std::string& before, const std::string& after, int16_t n) {
  if (after.size() != before.size()) return "the write-back changed the file's length";
  const int64_t at = int64_t{Level().lumps.things.start} + int64_t{kThingBytes} * (n + kReservedThings - 1);
  const int64_t directoryEnd = int64_t{Level().walk.start} + int64_t{Level().walk.entryCount} * 16;
  if (at < 12 || (at < directoryEnd && Level().walk.start < at + kThingBytes)) {
    return "thing " + std::to_string(n) + " written over the header or the directory";
  }
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] != after[i] && (static_cast<int64_t>(i) < at || static_cast<int64_t>(i) >= at + kThingBytes)) {
      return "byte " + std::to_string(i) + " outside thing " + std::to_string(n) + " changed";
    }
  }
  return {};
}
}  // namespace fuzz_inputs

inline InputOutcome RunWadInput(const uint8_t* data, size_t size) {
  InputOutcome outcome;
  if (size < kWadInputPrefixBytes) return outcome;
  const size_t levelIndex = data[0] % (std::size(LevelTable) + kFourthEpisodeLevels);
  const bool fourthEpisode = levelIndex >= std::size(LevelTable);
  const int16_t levelCode = fourthEpisode ? EpisodeLevelCode(4, static_cast<int>(1 + levelIndex - std::size(LevelTable)))
                                          : LevelTable[levelIndex].levelCode;
  const auto px = static_cast<int16_t>((data[1] | data[2] << 8) % kScreenWidth);
  const auto py = static_cast<int16_t>((data[3] | data[4] << 8) % kScreenHeight);
  const uint8_t* file = data + kWadInputPrefixBytes;
  const size_t fileBytes = size - kWadInputPrefixBytes;

  ResetLevelState();
  fuzz_inputs::WriteFile("doom.wad", file, fileBytes);
  const std::string before(reinterpret_cast<const char*>(file), fileBytes);
  int16_t written = 0;  // the thing a write-back was asked for
  {
    fuzz_inputs::QuietConsole console;
    try {
      OpenWad(Level());
      const std::string mapName = SelectLevel(View().current, levelCode);
      LocateLevelLumps(Level(), mapName);
      FitViewToLevel(Level(), View(), fourthEpisode ? std::nullopt : std::optional(View().current));
      DrawLevel(Level(), View());
      CountThings(Level());
      DrawThings(Level(), View());
      const int16_t found = FindThingAt(Level(), View(), px, py).thing;
      if (found != -1 && (found < 1 || found > Level().thingCount)) {
        outcome.fault = "FindThingAt gave " + std::to_string(found) + " of " + std::to_string(Level().thingCount);
      } else if (Level().thingCount >= 1) {
        written = found != -1 ? found : static_cast<int16_t>(1 + px % Level().thingCount);
        const MapPoint point = UnprojectPoint(View().current, px, py);
        ThingChange change{.position = MapPosition{point.x, point.y}};
        // An odd x retypes as well, an odd y turns the thing and switches its ambush bit.
        if (px % 2 != 0) change.type = ThingType{static_cast<int16_t>(px & 0xFF), static_cast<int16_t>(py & 0xFF)};
        if (py % 2 != 0) {
          change.angle = static_cast<int16_t>(py);
          change.flagsFlip = 8;
        }
        WriteBackThing(Level(), TestRun().journal, written, change);
      }
    } catch (const ProgramEnd& end) {
      outcome.exitCode = end.exitCode;
    }
  }
  if (Level().file.handle >= 0 && FileClose(Level().file) != 0) outcome.fault = "doom.wad did not close";
  Level().file = BinaryFile{};
  const std::string after = fuzz_inputs::ReadFile("doom.wad");
  if (written == 0) {
    // Nothing but the write-back writes: the game file must be as it was.
    if (after != before) outcome.fault = "doom.wad changed";
  } else if (const std::string fault = fuzz_inputs::WriteBackFault(before, after, written); !fault.empty()) {
    outcome.fault = fault;
  }
  return outcome;
}

// The game file every journal input is read for (tests/fuzz/make_seeds.py writes its seeds so).
constexpr const char* kFuzzJournalGame = "/fuzz/doom.wad";

// The bytes are a journal; what it reads as must be a history that its own
// compact form reads back as exactly.
inline InputOutcome RunJournalInput(const uint8_t* data, size_t size) {
  InputOutcome outcome;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const JournalReading reading = ReadJournal(bytes, kFuzzJournalGame);
  const EditHistory& history = reading.history;
  if (reading.soundBytes > size) outcome.fault = "sound bytes past the end";
  if (history.done > history.edits.size() || history.edits.size() > kJournalEdits) outcome.fault = "history out of range";
  if (reading.forThisFile &&
      reading.soundBytes != JournalHeader(kFuzzJournalGame).size() +
                                (reading.steps - reading.lumpSteps) * kJournalStepBytes +
                                reading.lumpSteps * kJournalLumpStepBytes) {
    outcome.fault = "sound bytes are not whole steps";
  }
  const std::string compact = CompactJournal(kFuzzJournalGame, history);
  const JournalReading again = ReadJournal(compact, kFuzzJournalGame);
  bool same = again.soundBytes == compact.size() && again.history.done == history.done &&
              again.history.edits.size() == history.edits.size();
  for (size_t i = 0; same && i < history.edits.size(); ++i) {
    const RecordChange& a = history.edits[i];
    const RecordChange& b = again.history.edits[i];
    same = a.offset == b.offset && a.before == b.before && a.after == b.after && a.lump == b.lump;
  }
  if (!same) outcome.fault = "the compact journal reads as another history";
  return outcome;
}

// The bytes are a game file and, on their own, a picture lump: its sprites and
// palette read, decoded and drawn at the map's scales and in the list's box,
// at the screen's corners too. A type without a picture draws nothing (the
// caller draws its cross); a lump that does not decode keeps no picture.
inline InputOutcome RunSpritesInput(const uint8_t* data, size_t size) {
  InputOutcome outcome;
  DecodedPicture alone;
  const std::string fault = DecodePicture(data, size, alone);
  if (fault.empty() != !alone.pixels.empty()) outcome.fault = "a picture kept with a fault, or none without";
  if (fault.empty() && alone.pixels.size() != static_cast<size_t>(alone.width) * static_cast<size_t>(alone.height)) {
    outcome.fault = "pixels not width by height";
  }
  fuzz_inputs::WriteFile("sprites.wad", data, size);
  SpriteLumps lumps;
  ReadSpriteLumps("sprites.wad", SpriteFramesWanted(), lumps);
  ThingPictures pictures;
  BuildThingPictures(lumps, pictures);
  for (const ThingPicture& picture : pictures.pictures) {
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
      outcome.fault = "a kept picture's pixels are not width by height";
    }
  }
  const ScreenPoint centres[] = {{320, 240}, {0, 0}, {kScreenWidth - 1, kScreenHeight - 1}, {-5, 700}};
  for (const auto& [type, views] : pictures.types) {
    for (int32_t angle : {0, 90, 225, -45}) {
      for (int16_t scale : {1, 3}) {
        for (const ScreenPoint& centre : centres) {
          DrawThingPicture(pictures, Thing{1, 0, 0, angle, type, 7}, centre, scale);
        }
      }
    }
    DrawPictureInBox(pictures, type, 4, 100, 95, 220, 15);
  }
  if (DrawThingPicture(pictures, Thing{1, 0, 0, 0, 14, 7}, {320, 240}, 1)) outcome.fault = "a picture for type 14";
  return outcome;
}

// The bytes are a whole game file; the check reads every level of it for
// reading only and must name only records and lines the level holds.
inline InputOutcome RunCheckInput(const uint8_t* data, size_t size) {
  InputOutcome outcome;
  fuzz_inputs::WriteFile("check.wad", data, size);
  BinaryFile file;
  if (FileOpenReadOnly(file, "check.wad") != 0) return outcome;
  WadDirectory directory;
  if (ReadWadDirectory(file, directory).empty()) {
    for (const size_t entry : LevelMarkerEntries(directory)) {
      LevelData level;
      if (!ReadLevelData(file, directory, entry, level).empty()) continue;
      const LevelCheck check = CheckLevel(level, level.marker.starts_with("MAP"));
      for (const CheckProblem& p : check.problems) {
        const bool recordOk = !p.ofThing || (p.record >= 0 && static_cast<size_t>(p.record) < level.things.size());
        const bool otherOk = p.otherRecord < static_cast<int32_t>(level.things.size());
        const bool lineOk = p.line < static_cast<int32_t>(level.lines.size());
        if (!recordOk || !otherOk || !lineOk) outcome.fault = "a problem names what the level does not hold";
      }
    }
  }
  FileClose(file);
  if (fuzz_inputs::ReadFile("check.wad") != std::string(reinterpret_cast<const char*>(data), size)) {
    outcome.fault = "the check changed the file";
  }
  return outcome;
}

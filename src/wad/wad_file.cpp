#include "wad/wad_file.h"

#include <algorithm>

#include "format/layout.h"
#include "platform/console.h"
#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/records.h"

namespace {
constexpr const char* kDirectoryChanged = "THE LEVEL'S ENTRIES IN DOOM.WAD HAVE CHANGED, THE EDIT IS NOT WRITTEN !!!";
}  // namespace

int32_t SpanBytes(const LumpSpan& span) {
  return static_cast<int32_t>(std::max<int64_t>(int64_t{span.end} - span.start, 0));
}

bool IsLevelMarker(const std::string& entryName) {
  auto digit = [&](size_t at) { return entryName[at] >= '0' && entryName[at] <= '9'; };
  if (entryName.size() == 4) return entryName[0] == 'E' && digit(1) && entryName[2] == 'M' && digit(3);
  if (entryName.size() == 5) return entryName.starts_with("MAP") && digit(3) && digit(4);
  return false;
}

void OpenWad(LevelFile& level) {
  if (FileOpenReadWrite(level.file, FindFileName("doom.wad")) != 0) {
    ConsoleWriteLine("DOOM.WAD NOT FOUND !!!");
    EndProgram(kExitDone);
  }
  CheckIo(FileSeek(level.file, kHeaderCountAt, 8));
  // The directory offset is read whole: real game files are larger than 16 MiB.
  uint8_t header[8];
  for (uint8_t& byte : header) {
    CheckIo(FileReadByte(level.file, byte));
  }
  level.walk.entryCount = FourByteValue(header[0], header[1], header[2], header[3]);
  level.walk.start = FourByteValue(header[4], header[5], header[6], header[7]);
  CheckIo(FileSeek(level.file, level.walk.start));
}

namespace {
// The name field up to its first NUL, at most 8 bytes, as stored.
std::string EntryName(const uint8_t* field) {
  std::string name;
  for (int i = 0; i < kEntryNameBytes && field[i] != 0; ++i) name += static_cast<char>(field[i]);
  return name;
}

// One entry into the window, the file left at the next entry. Every walk starts
// at the directory and steps one entry, so the position tells how many entries it
// has taken; the header's count bounds it, and a file with no such name ends in milliseconds.
std::string StepDirectory(LevelFile& level) {
  int32_t position = 0;
  CheckIo(FilePosition(level.file, position));
  if ((int64_t{position} - level.walk.start) / kEntryBytes >= level.walk.entryCount) RunError(RunErrorCode::DiskRead);
  for (uint8_t& byte : level.window.bytes) {
    CheckIo(FileReadByte(level.file, byte));
  }
  CheckIo(FilePosition(level.file, position));
  CheckIo(FileSeek(level.file, position - (kDirectoryStepBytes - kEntryBytes)));
  return EntryName(level.window.bytes + kEntryNameAt);
}

// As FindLump, but the next level's marker ends the walk: its lumps are not ours to edit.
void FindLevelLump(LevelFile& level, const std::string& name) {
  for (;;) {
    const std::string entryName = StepDirectory(level);
    if (entryName == name) return;
    if (IsLevelMarker(entryName)) RunError(RunErrorCode::DiskRead);
  }
}

int32_t DirectoryBytes(const LevelFile& level) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{level.walk.entryCount} * kEntryBytes, 0, INT32_MAX));
}

// The entry just found, as the window holds it, to be checked before each write-back.
void NoteLevelEntry(LevelFile& level, int which) {
  int32_t position = 0;
  CheckIo(FilePosition(level.file, position));
  level.entries.entryOffset[which] = position - kEntryBytes - level.walk.start;
  std::copy(std::begin(level.window.bytes), std::end(level.window.bytes), level.entries.window[which]);
}

bool Overlap(int64_t start, int64_t end, int64_t otherStart, int64_t otherEnd) {
  return start < otherEnd && otherStart < end;
}

// A write-back rewrites records up to the last one counted, which a 16-bit
// count can place after the span's end.
void RefuseThingsOverHeaderOrDirectory(const LevelFile& level) {
  const LumpSpan& things = level.lumps.things;
  const int64_t countedEnd = things.start + int64_t{kThingBytes} * (ThingCountOf(things) + kReservedThings);
  const int64_t end = std::max<int64_t>(things.end, countedEnd);
  const int64_t directoryEnd = int64_t{level.walk.start} + int64_t{level.walk.entryCount} * kEntryBytes;
  if (Overlap(things.start, end, 0, kHeaderBytes) || Overlap(things.start, end, level.walk.start, directoryEnd)) {
    RunError(RunErrorCode::DiskRead);
  }
}

LumpSpan SpanOfWindow(const LevelFile& level) {
  const uint8_t* window = level.window.bytes;
  const uint8_t* next = window + kStepNextPositionAt;
  return LumpSpan{FourByteValue(window[0], window[1], window[2], window[3]),
                  FourByteValue(next[0], next[1], next[2], next[3])};
}

// The one walk over the whole directory: the header's count of entries, each
// name handed to visit until it answers false; a directory cut short by the
// end of the file holds only what precedes the end. Leaves the file at the
// first directory entry, as OpenWad does.
template <typename Visit>
void WalkDirectory(LevelFile& level, Visit visit) {
  CheckIo(FileSeek(level.file, level.walk.start, DirectoryBytes(level)));
  for (int32_t step = 0; step < level.walk.entryCount; ++step) {
    uint8_t entry[kEntryBytes];
    const int result = FileReadBytes(level.file, entry, kEntryBytes);
    if (result == kShortReadResult) break;
    CheckIo(result);
    if (!visit(EntryName(entry + kEntryNameAt))) break;
  }
  CheckIo(FileSeek(level.file, level.walk.start));
}
}  // namespace

void FindLump(LevelFile& level, const std::string& name) {
  while (StepDirectory(level) != name) {
  }
}

void LocateLevelLumps(LevelFile& level, const std::string& markerName) {
  FindLump(level, markerName);
  NoteLevelEntry(level, 0);
  FindLevelLump(level, "THINGS");
  NoteLevelEntry(level, 1);
  level.lumps.things = SpanOfWindow(level);
  RefuseThingsOverHeaderOrDirectory(level);
  FindLevelLump(level, "LINEDEFS");
  NoteLevelEntry(level, 2);
  level.lumps.linedefs = SpanOfWindow(level);
  FindLevelLump(level, "VERTEXES");
  NoteLevelEntry(level, 3);
  level.lumps.vertexes = SpanOfWindow(level);
}

bool DirectoryHolds(LevelFile& level, const std::string& name) {
  bool held = false;
  WalkDirectory(level, [&](const std::string& entryName) {
    held = entryName == name;
    return !held;
  });
  return held;
}

void CheckWadStillOpenFile(LevelFile& level) {
  if (!FileStillNamed(level.file)) EndWithMessage("DOOM.WAD WAS REPLACED OR REMOVED, THE EDIT IS NOT WRITTEN !!!", kExitWadChanged);
  // The directory is found from the header as it stands; a file cut short ends here with report 100.
  CheckIo(FileSeek(level.file, kHeaderDirectoryAt, 4));
  uint8_t offset[4];
  CheckIo(FileReadBytes(level.file, offset, 4));
  const int64_t directoryStart = FourByteValue(offset[0], offset[1], offset[2], offset[3]);
  for (int which = 0; which < kLevelEntries; ++which) {
    const int64_t at = directoryStart + level.entries.entryOffset[which];
    if (at < 0 || at > INT32_MAX) EndWithMessage(kDirectoryChanged, kExitWadChanged);
    uint8_t window[sizeof level.window.bytes];
    CheckIo(FileSeek(level.file, static_cast<int32_t>(at), sizeof window));
    CheckIo(FileReadBytes(level.file, window, sizeof window));
    if (!std::equal(std::begin(window), std::end(window), level.entries.window[which])) {
      EndWithMessage(kDirectoryChanged, kExitWadChanged);
    }
  }
}

void CloseWad(LevelFile& level) { CheckIo(FileClose(level.file)); }

std::vector<std::string> DirectoryLevelMarkers(LevelFile& level) {
  std::vector<std::string> markers;
  WalkDirectory(level, [&](std::string entryName) {
    if (IsLevelMarker(entryName)) markers.push_back(std::move(entryName));
    return true;
  });
  return markers;
}

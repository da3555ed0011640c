#include "wad/wad_file.h"

#include <algorithm>

#include "format/layout.h"
#include "platform/console.h"
#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/records.h"

BinaryFile WadFile;
DirectoryWindowBytes DirectoryWindow;
DirectoryWalkRecord DirectoryWalk;
LevelLumpsRecord LevelLumps;
LevelDirectoryRecord LevelDirectory;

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

void OpenWad() {
  if (FileOpenReadWrite(WadFile, FindFileName("doom.wad")) != 0) {
    ConsoleWriteLine("DOOM.WAD NOT FOUND !!!");
    EndProgram(kExitDone);
  }
  CheckIo(FileSeek(WadFile, kHeaderCountAt, 8));
  // The directory offset is read whole: real game files are larger than 16 MiB.
  uint8_t header[8];
  for (uint8_t& byte : header) {
    CheckIo(FileReadByte(WadFile, byte));
  }
  DirectoryWalk.entryCount = FourByteValue(header[0], header[1], header[2], header[3]);
  DirectoryWalk.start = FourByteValue(header[4], header[5], header[6], header[7]);
  CheckIo(FileSeek(WadFile, DirectoryWalk.start));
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
std::string StepDirectory() {
  int32_t position = 0;
  CheckIo(FilePosition(WadFile, position));
  if ((int64_t{position} - DirectoryWalk.start) / kEntryBytes >= DirectoryWalk.entryCount) RunError(RunErrorCode::DiskRead);
  for (uint8_t& byte : DirectoryWindow.bytes) {
    CheckIo(FileReadByte(WadFile, byte));
  }
  CheckIo(FilePosition(WadFile, position));
  CheckIo(FileSeek(WadFile, position - (kDirectoryStepBytes - kEntryBytes)));
  return EntryName(DirectoryWindow.bytes + kEntryNameAt);
}

// As FindLump, but the next level's marker ends the walk: its lumps are not ours to edit.
void FindLevelLump(const std::string& name) {
  for (;;) {
    const std::string entryName = StepDirectory();
    if (entryName == name) return;
    if (IsLevelMarker(entryName)) RunError(RunErrorCode::DiskRead);
  }
}

int32_t DirectoryBytes() {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{DirectoryWalk.entryCount} * kEntryBytes, 0, INT32_MAX));
}

// The entry just found, as the window holds it, to be checked before each write-back.
void NoteLevelEntry(int which) {
  int32_t position = 0;
  CheckIo(FilePosition(WadFile, position));
  LevelDirectory.entryOffset[which] = position - kEntryBytes - DirectoryWalk.start;
  std::copy(std::begin(DirectoryWindow.bytes), std::end(DirectoryWindow.bytes), LevelDirectory.window[which]);
}

bool Overlap(int64_t start, int64_t end, int64_t otherStart, int64_t otherEnd) {
  return start < otherEnd && otherStart < end;
}

// A write-back rewrites records up to the last one counted, which a 16-bit
// count can place after the span's end.
void RefuseThingsOverHeaderOrDirectory() {
  const LumpSpan& things = LevelLumps.things;
  const int64_t countedEnd = things.start + int64_t{kThingBytes} * (ThingCountOf(things) + kReservedThings);
  const int64_t end = std::max<int64_t>(things.end, countedEnd);
  const int64_t directoryEnd = int64_t{DirectoryWalk.start} + int64_t{DirectoryWalk.entryCount} * kEntryBytes;
  if (Overlap(things.start, end, 0, kHeaderBytes) || Overlap(things.start, end, DirectoryWalk.start, directoryEnd)) {
    RunError(RunErrorCode::DiskRead);
  }
}

LumpSpan SpanOfWindow() {
  const uint8_t* window = DirectoryWindow.bytes;
  const uint8_t* next = window + kStepNextPositionAt;
  return LumpSpan{FourByteValue(window[0], window[1], window[2], window[3]),
                  FourByteValue(next[0], next[1], next[2], next[3])};
}

// The one walk over the whole directory: the header's count of entries, each
// name handed to visit until it answers false; a directory cut short by the
// end of the file holds only what precedes the end. Leaves the file at the
// first directory entry, as OpenWad does.
template <typename Visit>
void WalkDirectory(Visit visit) {
  CheckIo(FileSeek(WadFile, DirectoryWalk.start, DirectoryBytes()));
  for (int32_t step = 0; step < DirectoryWalk.entryCount; ++step) {
    uint8_t entry[kEntryBytes];
    const int result = FileReadBytes(WadFile, entry, kEntryBytes);
    if (result == kShortReadResult) break;
    CheckIo(result);
    if (!visit(EntryName(entry + kEntryNameAt))) break;
  }
  CheckIo(FileSeek(WadFile, DirectoryWalk.start));
}
}  // namespace

void FindLump(const std::string& name) {
  while (StepDirectory() != name) {
  }
}

void LocateLevelLumps(const std::string& markerName) {
  FindLump(markerName);
  NoteLevelEntry(0);
  FindLevelLump("THINGS");
  NoteLevelEntry(1);
  LevelLumps.things = SpanOfWindow();
  RefuseThingsOverHeaderOrDirectory();
  FindLevelLump("LINEDEFS");
  NoteLevelEntry(2);
  LevelLumps.linedefs = SpanOfWindow();
  FindLevelLump("VERTEXES");
  NoteLevelEntry(3);
  LevelLumps.vertexes = SpanOfWindow();
}

bool DirectoryHolds(const std::string& name) {
  bool held = false;
  WalkDirectory([&](const std::string& entryName) {
    held = entryName == name;
    return !held;
  });
  return held;
}

void CheckWadStillOpenFile() {
  if (!FileStillNamed(WadFile)) EndWithMessage("DOOM.WAD WAS REPLACED OR REMOVED, THE EDIT IS NOT WRITTEN !!!", kExitWadChanged);
  // The directory is found from the header as it stands; a file cut short ends here with report 100.
  CheckIo(FileSeek(WadFile, kHeaderDirectoryAt, 4));
  uint8_t offset[4];
  CheckIo(FileReadBytes(WadFile, offset, 4));
  const int64_t directoryStart = FourByteValue(offset[0], offset[1], offset[2], offset[3]);
  for (int which = 0; which < kLevelEntries; ++which) {
    const int64_t at = directoryStart + LevelDirectory.entryOffset[which];
    if (at < 0 || at > INT32_MAX) EndWithMessage(kDirectoryChanged, kExitWadChanged);
    uint8_t window[sizeof DirectoryWindow.bytes];
    CheckIo(FileSeek(WadFile, static_cast<int32_t>(at), sizeof window));
    CheckIo(FileReadBytes(WadFile, window, sizeof window));
    if (!std::equal(std::begin(window), std::end(window), LevelDirectory.window[which])) {
      EndWithMessage(kDirectoryChanged, kExitWadChanged);
    }
  }
}

void CloseWad() { CheckIo(FileClose(WadFile)); }

std::vector<std::string> DirectoryLevelMarkers() {
  std::vector<std::string> markers;
  WalkDirectory([&](std::string entryName) {
    if (IsLevelMarker(entryName)) markers.push_back(std::move(entryName));
    return true;
  });
  return markers;
}

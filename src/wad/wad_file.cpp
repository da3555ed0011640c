#include "wad/wad_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "format/layout.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/records.h"

namespace {
constexpr const char* kWadVariable = "QUILLMAP_WAD";

std::string DirectoryChanged() {
  return "THE LEVEL'S ENTRIES IN " + GameFileMessageName() + " HAVE CHANGED, THE EDIT IS NOT WRITTEN !!!";
}
}  // namespace

LumpSpan SpanOfEntry(int32_t position, int32_t sizeBytes, int32_t nextPosition) {
  int64_t end = std::min<int64_t>(int64_t{position} + static_cast<uint32_t>(sizeBytes), INT32_MAX);
  if (nextPosition > position) end = std::min<int64_t>(end, nextPosition);
  return LumpSpan{position, static_cast<int32_t>(end)};
}

int32_t SpanBytes(const LumpSpan& span) {
  return static_cast<int32_t>(std::max<int64_t>(int64_t{span.end} - span.start, 0));
}

bool IsLevelMarker(const std::string& entryName) {
  auto digit = [&](size_t at) { return entryName[at] >= '0' && entryName[at] <= '9'; };
  if (entryName.size() == 4) return entryName[0] == 'E' && digit(1) && entryName[2] == 'M' && digit(3);
  if (entryName.size() == 5) return entryName.starts_with("MAP") && digit(3) && digit(4);
  return false;
}

std::string GameFileName() {
  const std::string given = EnvironmentValue(kWadVariable);
  return given.empty() ? FindFileName("doom.wad") : given;
}

std::string GameFileMessageName() {
  const std::string given = EnvironmentValue(kWadVariable);
  return given.empty() ? "DOOM.WAD" : given;
}

void OpenWad(LevelFile& level) {
  if (FileOpenReadWrite(level.file, GameFileName()) != 0) {
    ConsoleWriteLine(GameFileMessageName() + " NOT FOUND !!!");
    EndProgram(kExitFailed);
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

// Whether the name field holds this name: the bytes up to its first NUL, at most 8.
bool EntryNamed(const uint8_t* field, const std::string& name) {
  const size_t length = name.size();
  if (length > static_cast<size_t>(kEntryNameBytes)) return false;
  if (length < static_cast<size_t>(kEntryNameBytes) && field[length] != 0) return false;
  return std::equal(name.begin(), name.end(), field, [](char c, uint8_t byte) { return static_cast<uint8_t>(c) == byte; });
}

enum class WalkEnd { Stopped, Counted, FileEnd };

// The one walk over the directory, from the entry at `at` to the header's
// count of entries (no more than the file's size holds), each step's bytes
// handed to visit until it answers false; stepBytes is an entry or an entry
// and the next one's lump position. The directory is read in blocks, one system
// call each, as the file stands; entries in a hole of the file are all zero,
// so nameless, and are passed over unread unless nameless ones matter. `at` is
// left at the entry stopped at.
template <typename Visit>
WalkEnd WalkEntries(LevelFile& level, int64_t& at, int32_t stepBytes, bool namelessMatter, Visit visit) {
  constexpr int32_t kBlockBytes = 256 * 1024;
  int64_t fileBytes = 0;
  CheckIo(FileSize(level.file, fileBytes));
  const int64_t counted = int64_t{level.walk.start} + int64_t{std::max(level.walk.entryCount, 0)} * kEntryBytes;
  const int64_t end = std::min(counted, std::max<int64_t>(fileBytes, level.walk.start));
  std::vector<uint8_t> block(kBlockBytes);
  while (at < end) {
    int64_t dataAt = at;
    if (!namelessMatter) CheckIo(FileNextData(level.file, at, dataAt));
    if (dataAt - at >= kEntryBytes) {
      at += (dataAt - at) / kEntryBytes * kEntryBytes;
      continue;
    }
    const auto wanted = static_cast<int32_t>(std::min<int64_t>(kBlockBytes, end - at + (stepBytes - kEntryBytes)));
    int32_t got = 0;
    CheckIo(FileReadAt(level.file, at, block.data(), wanted, got));
    int32_t offset = 0;
    for (; offset + stepBytes <= got && at < end; offset += kEntryBytes, at += kEntryBytes) {
      if (!visit(block.data() + offset)) return WalkEnd::Stopped;
    }
    // A step the file does not hold whole: the end of the file.
    if (at < end && (got < wanted || offset == 0)) return WalkEnd::FileEnd;
  }
  return at >= counted ? WalkEnd::Counted : WalkEnd::FileEnd;
}

// Forward from the current position to the first entry that stop takes; the
// window holds it and the next entry's lump position, and the file stands at
// the next entry. Past the header's count, or the file's end, report 100.
template <typename Stop>
void StepToEntry(LevelFile& level, bool namelessMatter, Stop stop) {
  int32_t position = 0;
  CheckIo(FilePosition(level.file, position));
  int64_t at = position;
  if (WalkEntries(level, at, kDirectoryStepBytes, namelessMatter, stop) != WalkEnd::Stopped) {
    // The file stands where the walk ended: no entry past the count was read.
    CheckIo(FileSeek(level.file, static_cast<int32_t>(std::min<int64_t>(at, INT32_MAX))));
    RunError(RunErrorCode::DiskRead);
  }
  int32_t got = 0;
  CheckIo(FileReadAt(level.file, at, level.window.bytes, kDirectoryStepBytes, got));
  if (got < kDirectoryStepBytes) RunError(RunErrorCode::DiskRead);
  CheckIo(FileSeek(level.file, static_cast<int32_t>(at + kEntryBytes)));
}

// As FindLump, but the next level's marker ends the walk: its lumps are not ours to edit.
void FindLevelLump(LevelFile& level, const std::string& name) {
  bool found = false;
  StepToEntry(level, false, [&](const uint8_t* step) {
    found = EntryNamed(step + kEntryNameAt, name);
    return !found && !IsLevelMarker(EntryName(step + kEntryNameAt));
  });
  if (!found) RunError(RunErrorCode::DiskRead);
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

// A lump ends at its own size, or at the next entry's lump when that begins
// inside it: a lump can never reach into another, and one stored after the
// lump that follows it in the directory is read whole.
LumpSpan SpanOfWindow(const LevelFile& level) {
  const uint8_t* window = level.window.bytes;
  return SpanOfEntry(FieldAt(window + kEntryPositionAt), FieldAt(window + kEntrySizeAt),
                     FieldAt(window + kStepNextPositionAt));
}

// The whole directory, each entry handed to visit until it answers false; a
// directory cut short by the end of the file holds only what precedes the end.
// Leaves the file at the first directory entry, as OpenWad does.
template <typename Visit>
void WalkDirectory(LevelFile& level, bool namelessMatter, Visit visit) {
  int64_t at = level.walk.start;
  WalkEntries(level, at, kEntryBytes, namelessMatter, visit);
  CheckIo(FileSeek(level.file, level.walk.start));
}

// What the file points to: the header, the directory, and each entry's lump by
// its own size, but the entry at exceptAt.
template <typename Visit>
void VisitReferenced(LevelFile& level, Visit visit, int64_t exceptAt = -1) {
  visit(0, kHeaderBytes);
  visit(level.walk.start, int64_t{level.walk.start} + int64_t{std::max(level.walk.entryCount, 0)} * kEntryBytes);
  // Entries in a hole of the file are all zero: they point to nothing.
  int64_t at = level.walk.start;
  WalkEntries(level, at, kEntryBytes, false, [&](const uint8_t* entry) {
    const int64_t position = FieldAt(entry + kEntryPositionAt);
    const int64_t sizeBytes = FieldAt(entry + kEntrySizeAt);
    if (sizeBytes > 0 && at != exceptAt) visit(position, position + sizeBytes);
    return true;
  });
  CheckIo(FileSeek(level.file, level.walk.start));
}
}  // namespace

void FindLump(LevelFile& level, const std::string& name) {
  StepToEntry(level, name.empty(), [&](const uint8_t* step) { return !EntryNamed(step + kEntryNameAt, name); });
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
  WalkDirectory(level, name.empty(), [&](const uint8_t* entry) {
    held = EntryNamed(entry + kEntryNameAt, name);
    return !held;
  });
  return held;
}

int32_t CheckWadStillOpenFile(LevelFile& level) {
  if (!FileStillNamed(level.file)) EndWithMessage(GameFileMessageName() + " WAS REPLACED OR REMOVED, THE EDIT IS NOT WRITTEN !!!", kExitWadChanged);
  // The directory is found from the header as it stands; a file cut short ends here with report 100.
  CheckIo(FileSeek(level.file, kHeaderDirectoryAt, 4));
  uint8_t offset[4];
  CheckIo(FileReadBytes(level.file, offset, 4));
  const int64_t directoryStart = FieldAt(offset);
  for (int which = 0; which < kLevelEntries; ++which) {
    const int64_t at = directoryStart + level.entries.entryOffset[which];
    if (at < 0 || at > INT32_MAX) EndWithMessage(DirectoryChanged(), kExitWadChanged);
    uint8_t window[sizeof level.window.bytes];
    CheckIo(FileSeek(level.file, static_cast<int32_t>(at), sizeof window));
    CheckIo(FileReadBytes(level.file, window, sizeof window));
    if (!std::equal(std::begin(window), std::end(window), level.entries.window[which])) {
      EndWithMessage(DirectoryChanged(), kExitWadChanged);
    }
  }
  return static_cast<int32_t>(directoryStart);
}

bool SpaceUnreferenced(LevelFile& level, int64_t start, int64_t end) {
  bool free = true;
  VisitReferenced(level, [&](int64_t from, int64_t to) { free = free && !Overlap(start, end, from, to); });
  return free;
}

bool SpaceUnreferencedBut(LevelFile& level, int64_t start, int64_t end, int64_t entryAt) {
  bool free = true;
  VisitReferenced(level, [&](int64_t from, int64_t to) { free = free && !Overlap(start, end, from, to); }, entryAt);
  return free;
}

int64_t ReferencedEnd(LevelFile& level) {
  int64_t highest = 0;
  VisitReferenced(level, [&](int64_t, int64_t to) { highest = std::max(highest, to); });
  return highest;
}

void GiveBackSpace(LevelFile& level, int64_t keepBytes) {
  int64_t length = 0;
  CheckIo(FileSize(level.file, length));
  const int64_t keep = std::max(keepBytes, ReferencedEnd(level));
  if (keep < length) CheckIo(FileTruncate(level.file, static_cast<int32_t>(keep)));
}

void TakeOwnThingsEntry(LevelFile& level, int32_t position, int32_t sizeBytes) {
  constexpr int kThings = 1;
  uint8_t* window = level.entries.window[kThings];
  PutField(window + kEntryPositionAt, position);
  PutField(window + kEntrySizeAt, sizeBytes);
  // The entry before THINGS, when it is one of the level's, ends its step with THINGS's position.
  for (int which = 0; which < kLevelEntries; ++which) {
    if (level.entries.entryOffset[which] + kEntryBytes == level.entries.entryOffset[kThings]) {
      PutField(level.entries.window[which] + kStepNextPositionAt, position);
    }
  }
  level.lumps.things = SpanOfEntry(position, sizeBytes, FieldAt(window + kStepNextPositionAt));
  level.thingsSpanFollowed = false;
  CountThings(level);
}

bool FollowThingsEntry(LevelFile& level) {
  constexpr int kThings = 1;
  uint8_t offset[4];
  if (FileSeek(level.file, kHeaderDirectoryAt, 4) != 0 || FileReadBytes(level.file, offset, 4) != 0) return false;
  const int64_t at = int64_t{FieldAt(offset)} + level.entries.entryOffset[kThings];
  uint8_t window[kDirectoryStepBytes];
  if (at < 0 || at > INT32_MAX || FileSeek(level.file, static_cast<int32_t>(at), sizeof window) != 0 ||
      FileReadBytes(level.file, window, sizeof window) != 0) {
    return false;
  }
  const uint8_t* known = level.entries.window[kThings];
  if (!std::equal(window + kEntryNameAt, window + sizeof window, known + kEntryNameAt)) return false;
  const LumpSpan span = SpanOfEntry(FieldAt(window + kEntryPositionAt), FieldAt(window + kEntrySizeAt),
                                    FieldAt(window + kStepNextPositionAt));
  if (span.start == level.lumps.things.start && span.end == level.lumps.things.end) return false;
  level.lumps.things = span;
  level.thingsSpanFollowed = true;
  CountThings(level);
  return true;
}

int32_t ThingsEntryOffset(const LevelFile& level) { return level.walk.start + level.entries.entryOffset[1]; }

void RewindDirectory(LevelFile& level) { CheckIo(FileSeek(level.file, level.walk.start)); }

void CloseWad(LevelFile& level) { CheckIo(FileClose(level.file)); }

bool WadFileIsIwad(LevelFile& level) {
  CheckIo(FileSeek(level.file, 0, 4));
  uint8_t kind[4];
  CheckIo(FileReadBytes(level.file, kind, 4));
  return std::equal(std::begin(kind), std::end(kind), "IWAD");
}

std::string LevelHoldingPlace(LevelFile& level, int32_t position) {
  std::string marker, holding;
  bool thingsSeen = false;
  int64_t at = level.walk.start;
  WalkEntries(level, at, kDirectoryStepBytes, true, [&](const uint8_t* entry) {
    const int64_t entryAt = at;
    const std::string name = EntryName(entry + kEntryNameAt);
    if (IsLevelMarker(name)) {
      marker = name;
      thingsSeen = false;
    } else if (!marker.empty() && !thingsSeen && name == "THINGS") {
      thingsSeen = true;  // the level's own: the first after its marker
      const LumpSpan span =
          SpanOfEntry(FieldAt(entry + kEntryPositionAt), FieldAt(entry + kEntrySizeAt), FieldAt(entry + kStepNextPositionAt));
      if (entryAt == position || (position >= span.start && position < span.end)) holding = marker;
    }
    return holding.empty();
  });
  CheckIo(FileSeek(level.file, level.walk.start));
  return holding;
}

std::vector<std::string> DirectoryLevelMarkers(LevelFile& level) {
  // Each marker once: a hostile directory may repeat one millions of times.
  constexpr int kEpisodeMarkers = 100, kMapMarkers = 100;
  std::array<bool, kEpisodeMarkers + kMapMarkers> seen{};
  std::vector<std::string> markers;
  WalkDirectory(level, false, [&](const uint8_t* entry) {
    // Markers begin with E or M: most entries are passed over without making their name.
    const uint8_t first = entry[kEntryNameAt];
    if (first != 'E' && first != 'M') return true;
    std::string name = EntryName(entry + kEntryNameAt);
    if (!IsLevelMarker(name)) return true;
    const size_t at = first == 'E' ? (name[1] - '0') * 10 + (name[3] - '0')
                                   : kEpisodeMarkers + (name[3] - '0') * 10 + (name[4] - '0');
    if (!seen[at]) markers.push_back(std::move(name));
    seen[at] = true;
    return true;
  });
  return markers;
}

// The level records, read and written byte by byte, and the thing write-back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "format/layout.h"
#include "history/journal.h"
#include "platform/process.h"
#include "wad/wad_file.h"

struct ThingRecord {
  uint8_t xLow, xHigh, yLow, yHigh;
  uint8_t angleLow, angleHigh;
  uint8_t typeLow, typeHigh;
  uint8_t flagsLow, flagsHigh;
};

struct LinedefRecord {
  uint8_t bytes[kLinedefBytes];
};

struct VertexRecord {
  uint8_t xLow, xHigh, yLow, yHigh;
};

// The first records of the THINGS lump are never drawn, hit or rewritten:
// editable thing n (from 1) is record n + kReservedThings.
constexpr int kReservedThings = 4;

// The readers and the writer work at the current position of the level's file; none of them seeks.
// Every byte of a record is attempted; the first failure is the one reported.
// The readers are inline: a redraw reads thousands of records, and every pass reads THINGS.
[[noreturn]] void ReportRecordRead(int result);
inline ThingRecord RecordOf(const RecordBytes& b) {
  return ThingRecord{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]};
}
inline ThingRecord ReadThing(LevelFile& level) {
  RecordBytes bytes{};
  if (const int result = FileReadBytes(level.file, bytes.data(), kThingBytes); result != 0) ReportRecordRead(result);
  return RecordOf(bytes);
}
inline VertexRecord ReadVertex(LevelFile& level) {
  uint8_t b[kVertexBytes]{};
  if (const int result = FileReadBytes(level.file, b, kVertexBytes); result != 0) ReportRecordRead(result);
  return VertexRecord{b[0], b[1], b[2], b[3]};
}
// Into the caller's record: a copy of a returned one stalled on its overlapping stores, a fifth of a redraw.
inline void ReadLinedef(LevelFile& level, LinedefRecord& linedef) {
  if (const int result = FileReadBytes(level.file, linedef.bytes, kLinedefBytes); result != 0) ReportRecordRead(result);
}
void WriteThing(LevelFile& level, const ThingRecord& record);
void CountThings(LevelFile& level);
// The count rule of CountThings for any span.
int32_t ThingCountOf(const LumpSpan& span);
// Seeks to the THINGS lump (a failed seek is reported at where) and reads every
// record before editable thing n, so that the next ReadThing reads thing n.
void ReadThingsBefore(LevelFile& level, int32_t n, CodePlace where = CodePlace::Here());

// Bits of flagsLow: the three skill bits, then ambush and multiplayer-only.
constexpr uint8_t kSkillsEasy = 1, kSkillMedium = 2, kSkillsHard = 4, kAllSkills = 7;
constexpr uint8_t kAmbush = 8, kMultiplayerOnly = 16;
constexpr int16_t kPlayerOneStart = 1;

struct MapPosition {
  int32_t mapX, mapY;  // stored modulo 65536
};
struct ThingType {
  int16_t typeLowValue, typeHighValue;  // a catalogue entry's values; each gives its low byte
};

// One edit of a thing's record. Applied in this order to the record as the file
// holds it; every byte not named keeps its value.
struct ThingChange {
  std::optional<ThingRecord> record{};  // all ten bytes, as when a record is put back
  std::optional<MapPosition> position{};
  std::optional<ThingType> type{};    // a retype also sets flagsLow to kAllSkills
  std::optional<int16_t> angle{};
  uint8_t flagsFlip = 0;              // flagsLow bits switched
  // An undo or a redo: written only when the record, as the file holds it now,
  // has exactly these bytes (another program may have changed it).
  std::optional<ThingRecord> expected{};
  StepKind journalAs = StepKind::Edit;  // how the journal records the change
  // A new record after the last one (n is then ignored), or thing n taken out;
  // the other records keep their order.
  std::optional<ThingRecord> added{};
  bool removed = false;
  // An undo or a redo of an addition or a removal, the way it goes: written
  // only when the lump, as the file holds it now, is the change's from.
  std::optional<LumpChange> lumpStep{};
};
struct ThingWrite {
  int32_t n;  // of a record added, its thing number
  ThingRecord before, after;  // of a record added or removed: its bytes in both
  bool written = true;  // false: the record did not hold the bytes expected, or the lump is full
};

ThingRecord ApplyChange(ThingRecord record, const ThingChange& change);
// The next multiple of 45 degrees counter-clockwise (turns > 0) or clockwise,
// within 0 to 359; an angle off the steps goes to the nearest step that way.
int16_t TurnedAngle(int16_t angle, int turns);

// The one place a record of the file changes: reads editable thing n as the
// file holds it, writes it with the change and hands it to the system. Leaves
// the file just after the record. A change of any byte is in the journal, on
// disk, before the record is written. A record added or removed goes through
// ResizeThings (wad/things_lump.h).
ThingWrite WriteBackThing(LevelFile& level, UndoJournalRecord& journal, int32_t n, const ThingChange& change);

RecordBytes BytesOf(const ThingRecord& record);
// The editable thing of the level stored at offset, or -1 when none is.
int32_t ThingAtOffset(const LevelFile& level, int32_t offset);
// Whether any record of the THINGS lump, the reserved ones included, is a player 1 start.
bool LevelHasPlayerOneStart(LevelFile& level);

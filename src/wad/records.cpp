#include "wad/records.h"

#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/level_things.h"
#include "wad/things_lump.h"
#include "wad/wad_file.h"

void ReportRecordRead(int result) {
  CheckIo(result);
  EndProgram(result);  // not reached: a failed read ends the run in CheckIo
}

void WriteThing(LevelFile& level, const ThingRecord& t) {
  int result = 0;
  for (uint8_t byte : BytesOf(t)) {
    int byteResult = FileWriteByte(level.file, byte);
    if (result == 0) result = byteResult;
  }
  CheckIo(result);
}

int32_t ThingCountOf(const LumpSpan& span) {
  const auto spanBytes = static_cast<int32_t>(static_cast<uint32_t>(span.end) - static_cast<uint32_t>(span.start));
  return spanBytes / kThingBytes - kReservedThings;
}

void CountThings(LevelFile& level) { level.thingCount = ThingCountOf(level.lumps.things); }

void ReadThingsBefore(LevelFile& level, int32_t n, CodePlace where) {
  CheckIo(FileSeek(level.file, level.lumps.things.start, SpanBytes(level.lumps.things)), where);
  // Read, not skipped: a lump too short for the reserved records ends with report 100.
  for (int32_t record = 1; record < n + kReservedThings; ++record) {
    ReadThing(level);
  }
}

ThingRecord ApplyChange(ThingRecord record, const ThingChange& change) {
  if (change.record) record = *change.record;
  if (change.position) {
    record.xLow = LowByte(change.position->mapX);
    record.xHigh = HighByte(change.position->mapX);
    record.yLow = LowByte(change.position->mapY);
    record.yHigh = HighByte(change.position->mapY);
  }
  if (change.type) {
    record.typeLow = LowByte(change.type->typeLowValue);
    // Each catalogue value holds one byte of the type; a value above 255 gives only its low byte.
    record.typeHigh = LowByte(change.type->typeHighValue);
    // A new thing appears on every skill, with no ambush or multiplayer-only bit.
    record.flagsLow = kAllSkills;
  }
  if (change.angle) {
    record.angleLow = LowByte(*change.angle);
    record.angleHigh = HighByte(*change.angle);
  }
  record.flagsLow ^= change.flagsFlip;
  return record;
}

int16_t TurnedAngle(int16_t angle, int turns) {
  constexpr int kStep = 45, kTurn = 360;
  int degrees = ((angle % kTurn) + kTurn) % kTurn;
  for (; turns > 0; --turns) degrees = (degrees / kStep + 1) * kStep % kTurn;
  for (; turns < 0; ++turns) degrees = ((degrees + kStep - 1) / kStep - 1 + kTurn / kStep) % (kTurn / kStep) * kStep;
  return static_cast<int16_t>(degrees);
}

ThingWrite WriteBackThing(LevelFile& level, UndoJournalRecord& journal, int32_t n, const ThingChange& change) {
  // From the read of the record to its write: another instance's change in between would be lost to undo.
  const JournalHold hold(journal, level.file);
  // Another instance's step moved the list: a thing named from the list this
  // run showed must still be the one it showed.
  const bool shownFirst = TakeJournaledThingsEntry(level, journal.history) && !change.expected;
  if (change.added || change.removed || change.lumpStep) return ResizeThings(level, journal, n, change, shownFirst);
  CheckWadStillOpenFile(level);
  ReadThingsBefore(level, n);
  const ThingRecord held = ReadThing(level);
  int32_t position = 0;
  CheckIo(FilePosition(level.file, position));
  const int32_t offset = position - kThingBytes;
  ThingWrite write{n, held, held};
  // The seek made the read take the record from the file as it stands.
  if ((change.expected && BytesOf(write.before) != BytesOf(*change.expected)) ||
      (shownFirst && !ShownAs(level, n, BytesOf(write.before)))) {
    write.written = false;
    return write;
  }
  write.after = ApplyChange(write.before, change);
  CheckIo(FileSeek(level.file, offset));
  const RecordBytes before = BytesOf(write.before);
  const RecordBytes after = BytesOf(write.after);
  // A change of no byte is written as ever, but it is nothing to undo.
  if (after != before) JournalStepTaken(journal, JournalStep{change.journalAs, offset, before, after});
  WriteThing(level, write.after);
  // Handed to the system now, so a completed edit survives whatever ends the process.
  CheckIo(FileFlush(level.file));
  return write;
}

RecordBytes BytesOf(const ThingRecord& t) {
  return {t.xLow, t.xHigh, t.yLow, t.yHigh, t.angleLow, t.angleHigh, t.typeLow, t.typeHigh, t.flagsLow, t.flagsHigh};
}

int32_t ThingAtOffset(const LevelFile& level, int32_t offset) {
  const int64_t from = int64_t{offset} - level.lumps.things.start;
  if (from < 0 || from % kThingBytes != 0) return -1;
  const int64_t n = from / kThingBytes - (kReservedThings - 1);
  return n >= 1 && n <= level.thingCount ? static_cast<int32_t>(n) : -1;
}

bool LevelHasPlayerOneStart(LevelFile& level) {
  bool found = false;
  ForEachThing(level, [&found](const Thing& thing) { found = found || thing.type == kPlayerOneStart; },
               ThingsWalk::WithReserved);
  return found;
}

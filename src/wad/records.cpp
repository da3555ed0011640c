#include "wad/records.h"

#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/wad_file.h"

ThingRecord ThingBuffer;
LinedefRecord LinedefBuffer;
int16_t thingCount;

// Every byte is attempted; the first failure is the one reported.
void ReadThing() {
  uint8_t b[kThingBytes]{};
  const int result = FileReadBytes(WadFile, b, kThingBytes);
  ThingBuffer = ThingRecord{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]};
  CheckIo(result);
}

void WriteThing() {
  const ThingRecord& t = ThingBuffer;
  const uint8_t bytes[] = {t.xLow,     t.xHigh,  t.yLow,    t.yHigh,    t.angleLow,
                           t.angleHigh, t.typeLow, t.typeHigh, t.flagsLow, t.flagsHigh};
  int result = 0;
  for (uint8_t byte : bytes) {
    int byteResult = FileWriteByte(WadFile, byte);
    if (result == 0) result = byteResult;
  }
  CheckIo(result);
}

void ReadVertex() {
  uint8_t b[kVertexBytes]{};
  const int result = FileReadBytes(WadFile, b, kVertexBytes);
  ThingBuffer.xLow = b[0];
  ThingBuffer.xHigh = b[1];
  ThingBuffer.yLow = b[2];
  ThingBuffer.yHigh = b[3];
  CheckIo(result);
}

void ReadLinedef() {
  for (uint8_t& byte : LinedefBuffer.bytes) {
    CheckIo(FileReadByte(WadFile, byte));
  }
}

int16_t ThingCountOf(const LumpSpan& span) {
  const auto spanBytes = static_cast<int32_t>(static_cast<uint32_t>(span.end) - static_cast<uint32_t>(span.start));
  const int32_t records = spanBytes / kThingBytes;
  // Deliberate: the count wraps at 16 bits (pinned by the 32,768-record case).
  return static_cast<int16_t>(static_cast<int16_t>(records) - kReservedThings);
}

void CountThings() { thingCount = ThingCountOf(LevelLumps.things); }

void ReadThingsBefore(int32_t n, CodePlace where) {
  CheckIo(FileSeek(WadFile, LevelLumps.things.start, SpanBytes(LevelLumps.things)), where);
  // Read, not skipped: a lump too short for the reserved records ends with report 100.
  for (int32_t record = 1; record < n + kReservedThings; ++record) {
    ReadThing();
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

ThingWrite WriteBackThing(int16_t n, const ThingChange& change) {
  CheckWadStillOpenFile();
  ReadThingsBefore(n);
  ReadThing();
  int32_t position = 0;
  CheckIo(FilePosition(WadFile, position));
  const int32_t offset = position - kThingBytes;
  ThingWrite write{n, ThingBuffer, ThingBuffer};
  // The seek made the read take the record from the file as it stands.
  if (change.expected && BytesOf(write.before) != BytesOf(*change.expected)) {
    write.written = false;
    return write;
  }
  write.after = ApplyChange(write.before, change);
  CheckIo(FileSeek(WadFile, offset));
  const RecordBytes before = BytesOf(write.before);
  const RecordBytes after = BytesOf(write.after);
  // A change of no byte is written as ever, but it is nothing to undo.
  if (after != before) JournalStepTaken(JournalStep{change.journalAs, offset, before, after});
  ThingBuffer = write.after;
  WriteThing();
  // Handed to the system now, so a completed edit survives whatever ends the process.
  CheckIo(FileFlush(WadFile));
  return write;
}

RecordBytes BytesOf(const ThingRecord& t) {
  return {t.xLow, t.xHigh, t.yLow, t.yHigh, t.angleLow, t.angleHigh, t.typeLow, t.typeHigh, t.flagsLow, t.flagsHigh};
}

ThingRecord RecordOf(const RecordBytes& b) { return ThingRecord{b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9]}; }

int16_t ThingAtOffset(int32_t offset) {
  const int64_t from = int64_t{offset} - LevelLumps.things.start;
  if (from < 0 || from % kThingBytes != 0) return -1;
  const int64_t n = from / kThingBytes - (kReservedThings - 1);
  return n >= 1 && n <= thingCount ? static_cast<int16_t>(n) : -1;
}

bool LevelHasPlayerOneStart() {
  const int64_t spanBytes = int64_t{LevelLumps.things.end} - LevelLumps.things.start;
  CheckIo(FileSeek(WadFile, LevelLumps.things.start, SpanBytes(LevelLumps.things)));
  for (int64_t record = 0; record < spanBytes / kThingBytes; ++record) {
    ReadThing();
    if (WordOf(ThingBuffer.typeLow, ThingBuffer.typeHigh) == kPlayerOneStart) return true;
  }
  return false;
}

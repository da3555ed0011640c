#include "wad/records.h"

#include "platform/process.h"
#include "wad/journal.h"
#include "wad/wad_file.h"

ThingRecord ThingBuffer;
LinedefRecord LinedefBuffer;
int16_t thingCount;

int16_t WordOf(uint8_t low, uint8_t high) {
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

namespace {
uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }
uint8_t HighByte(int32_t value) { return static_cast<uint8_t>((value >> 8) & 0xFF); }

RecordBytes BytesOf(const ThingRecord& t) {
  return {t.xLow, t.xHigh, t.yLow, t.yHigh, t.angleLow, t.angleHigh, t.typeLow, t.typeHigh, t.flagsLow, t.flagsHigh};
}

void WriteAndFlushThing() {
  WriteThing();
  // Handed to the system now, so a completed edit survives whatever ends the process.
  CheckIo(FileFlush(WadFile));
}
}  // namespace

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
  uint8_t b[4]{};
  const int result = FileReadBytes(WadFile, b, 4);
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

void CountThings() {
  const auto spanBytes = static_cast<int32_t>(static_cast<uint32_t>(LevelLumps.things.end) -
                                              static_cast<uint32_t>(LevelLumps.things.start));
  const int32_t records = spanBytes / kThingBytes;
  // Deliberate: the count wraps at 16 bits (pinned by the 32,768-record case).
  thingCount = static_cast<int16_t>(static_cast<int16_t>(records) - kReservedThings);
}

void ReadThingsBefore(int32_t n, CodePlace where) {
  CheckIo(FileSeek(WadFile, LevelLumps.things.start), where);
  // Read, not skipped: a lump too short for the reserved records ends with report 100.
  for (int32_t record = 1; record < n + kReservedThings; ++record) {
    ReadThing();
  }
}

void WriteBackThing(int16_t n, int32_t mapX, int32_t mapY, int16_t typeLowValue, int16_t typeHighValue) {
  ReadThingsBefore(n);
  ReadThing();
  const RecordBytes before = BytesOf(ThingBuffer);
  ThingBuffer.xLow = LowByte(mapX);
  ThingBuffer.xHigh = HighByte(mapX);
  ThingBuffer.yLow = LowByte(mapY);
  ThingBuffer.yHigh = HighByte(mapY);
  // The three skill bits and no ambush or multiplayer-only bit: the thing is at every skill level.
  ThingBuffer.flagsLow = 7;
  int32_t position = 0;
  CheckIo(FilePosition(WadFile, position));
  CheckIo(FileSeek(WadFile, position - kThingBytes));
  ThingBuffer.typeLow = LowByte(typeLowValue);
  // Each catalogue value holds one byte of the type; a value above 255 gives only its low byte.
  ThingBuffer.typeHigh = LowByte(typeHighValue);
  const RecordBytes after = BytesOf(ThingBuffer);
  // An edit that changes no byte is written as ever but is nothing to undo.
  if (after != before) JournalStepTaken(JournalStep{StepKind::Edit, position - kThingBytes, before, after});
  WriteAndFlushThing();
}

int ReadRecordAt(int32_t offset, RecordBytes& bytes) {
  return FileReadFresh(WadFile, offset, bytes.data(), static_cast<int>(bytes.size()));
}

void WriteRecordAt(int32_t offset, const RecordBytes& bytes) {
  CheckIo(FileSeek(WadFile, offset));
  ThingBuffer = ThingRecord{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4],
                            bytes[5], bytes[6], bytes[7], bytes[8], bytes[9]};
  WriteAndFlushThing();
}

int32_t ThingOffset(int32_t n) { return LevelLumps.things.start + kThingBytes * (n + kReservedThings - 1); }

int16_t ThingAtOffset(int32_t offset) {
  const int64_t from = int64_t{offset} - LevelLumps.things.start;
  if (from < 0 || from % kThingBytes != 0) return -1;
  const int64_t n = from / kThingBytes - (kReservedThings - 1);
  return n >= 1 && n <= thingCount ? static_cast<int16_t>(n) : -1;
}

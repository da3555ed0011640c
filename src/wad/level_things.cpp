#include "wad/level_things.h"

#include <algorithm>

#include "format/byte_order.h"
#include "platform/process.h"

Thing DecodeThing(const ThingRecord& r, int32_t number) {
  return Thing{number,
               WordOf(r.xLow, r.xHigh),
               WordOf(r.yLow, r.yHigh),
               WordOf(r.angleLow, r.angleHigh),
               UnsignedWordOf(r.typeLow, r.typeHigh),
               UnsignedWordOf(r.flagsLow, r.flagsHigh)};
}

ThingRecord EncodeThing(const Thing& t) {
  return ThingRecord{LowByte(t.x),     HighByte(t.x),    LowByte(t.y),    HighByte(t.y),
                     LowByte(t.angle), HighByte(t.angle), LowByte(t.type), HighByte(t.type),
                     LowByte(t.flags), HighByte(t.flags)};
}

const LevelThings& ReadLevelThings(LevelFile& level) {
  LevelThings& things = level.things;
  const int64_t records = kReservedThings + std::max<int64_t>(level.thingCount, 0);
  const auto count = static_cast<size_t>(records * kThingBytes);
  std::vector<uint8_t>& read = things.readBytes;
  read.resize(count);
  const int32_t start = level.lumps.things.start;
  CheckIo(FileSeek(level.file, start));
  // One system call into the list's own room, not the window byte by byte; a
  // lump too short for the reserved records ends with report 100, as a record's read does.
  int32_t got = 0;
  int result = FileReadAt(level.file, start, read.data(), static_cast<int32_t>(count), got);
  if (result == 0 && got < static_cast<int32_t>(count)) result = kShortReadResult;
  if (result != 0) ReportRecordRead(result);
  // The file stands after the records read, as the readers leave it.
  CheckIo(FileSeek(level.file, static_cast<int32_t>(std::min<int64_t>(int64_t{start} + static_cast<int64_t>(count), INT32_MAX))));
  things.lumpRecords = std::min(static_cast<size_t>(records), static_cast<size_t>(SpanBytes(level.lumps.things) / kThingBytes));
  if (read == things.bytes) return things;
  things.bytes.swap(read);
  things.records.clear();
  things.records.reserve(static_cast<size_t>(records));
  for (int64_t i = 0; i < records; ++i) {
    RecordBytes record{};
    std::copy_n(things.bytes.data() + i * kThingBytes, kThingBytes, record.data());
    things.records.push_back(DecodeThing(RecordOf(record), static_cast<int32_t>(i - kReservedThings + 1)));
  }
  ++things.version;
  return things;
}

void ForEachThing(LevelFile& level, const std::function<void(const Thing&)>& visit, ThingsWalk walk) {
  const LevelThings& things = ReadLevelThings(level);
  if (walk == ThingsWalk::WithReserved) {
    // Only the lump's own records: a lump of fewer than the reserved ones is read on into the next.
    for (size_t i = 0; i < things.lumpRecords; ++i) visit(things.records[i]);
    return;
  }
  for (size_t i = kReservedThings; i < things.records.size(); ++i) visit(things.records[i]);
}

const Thing* ThingNumbered(const LevelThings& things, int32_t n) {
  const int64_t at = int64_t{n} + kReservedThings - 1;
  if (at < 0 || at >= static_cast<int64_t>(n < 1 ? things.lumpRecords : things.records.size())) return nullptr;
  return &things.records[static_cast<size_t>(at)];
}

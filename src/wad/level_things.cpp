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
  std::vector<uint8_t>& read = things.readBytes;
  int64_t records = 0;
  const auto readRecords = [&] {
    // Only the records the lump holds: a lump of fewer than the reserved ones is
    // not read on into what follows it, which may be the end of the file.
    records = std::max<int64_t>(int64_t{level.thingCount} + kReservedThings, 0);
    const auto count = static_cast<int32_t>(records * kThingBytes);
    const int32_t start = level.lumps.things.start;
    // Growing room is bounded by what the file holds: a hostile entry's size is
    // a short read, not a large allocation. A pass that fits asks nothing more.
    int32_t room = count;
    if (static_cast<size_t>(count) > read.capacity()) {
      int64_t fileBytes = 0;
      CheckIo(FileSize(level.file, fileBytes));
      room = static_cast<int32_t>(std::clamp<int64_t>(fileBytes - start, 0, count));
    }
    read.resize(static_cast<size_t>(room));
    CheckIo(FileSeek(level.file, start));
    // One system call into the list's own room, not the window byte by byte.
    int32_t got = 0;
    int result = FileReadAt(level.file, start, read.data(), room, got);
    if (result == 0 && got < count) result = kShortReadResult;
    // The file stands after the records read, as the readers leave it.
    if (result == 0) CheckIo(FileSeek(level.file, static_cast<int32_t>(std::min<int64_t>(int64_t{start} + count, INT32_MAX))));
    return result;
  };
  int result = readRecords();
  // Another window's undo may have cut off the list this run took from it.
  if (result != 0 && FollowThingsEntry(level)) result = readRecords();
  if (result != 0) ReportRecordRead(result);
  things.lumpRecords = static_cast<size_t>(records);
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
    for (const Thing& thing : things.records) visit(thing);
    return;
  }
  for (size_t i = kReservedThings; i < things.records.size(); ++i) visit(things.records[i]);
}

const Thing* ThingNumbered(const LevelThings& things, int32_t n) {
  const int64_t at = int64_t{n} + kReservedThings - 1;
  if (at < 0 || at >= static_cast<int64_t>(n < 1 ? things.lumpRecords : things.records.size())) return nullptr;
  return &things.records[static_cast<size_t>(at)];
}

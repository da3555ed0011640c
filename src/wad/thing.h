// A thing as the program uses it above the file layer: whole numbers, decoded
// once from the THINGS lump's ten-byte records.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

struct Thing {
  // Editable things count from 1; the reserved records before them are 1 - kReservedThings to 0.
  int32_t number;
  int32_t x, y;   // the stored 16-bit signed values
  int32_t angle;  // in degrees, as stored (signed)
  int32_t type;   // 0 to 65535
  int32_t flags;  // 0 to 65535
  bool operator==(const Thing&) const = default;
};

// The level's THINGS lump as last read: its bytes and every record decoded, the
// reserved ones first. version changes whenever the bytes do.
struct LevelThings {
  std::vector<uint8_t> bytes;
  std::vector<Thing> records;
  uint64_t version = 0;
  size_t lumpRecords = 0;  // of the records, those inside the lump (fewer than the reserved ones when it is short)
  std::vector<uint8_t> readBytes;  // the read's own room, kept so a pass allocates nothing
};

// Thing numbers, such as those a redraw leaves out.
using ThingNumbers = std::set<int32_t>;

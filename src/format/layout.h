// The game file's layouts: the header, the directory entry and the level's records.
// Every reader and writer takes its sizes and places from here.
#pragma once

#include <array>
#include <cstdint>

// The header: the kind ("IWAD"), the entry count at 4, the directory's position at 8.
constexpr int32_t kHeaderBytes = 12;
constexpr int32_t kHeaderCountAt = 4;
constexpr int32_t kHeaderDirectoryAt = 8;

// A directory entry: the lump's position at 0, its size at 4, its name at 8,
// up to 8 bytes padded with NUL.
constexpr int32_t kEntryBytes = 16;
constexpr int32_t kEntryPositionAt = 0;
constexpr int32_t kEntrySizeAt = 4;
constexpr int32_t kEntryNameAt = 8;
constexpr int32_t kEntryNameBytes = 8;
// One step of the directory search: an entry and the next entry's lump
// position, which ends the lump's span.
constexpr int32_t kDirectoryStepBytes = kEntryBytes + 4;
constexpr int32_t kStepNextPositionAt = kEntryBytes;

// The level's records.
constexpr int32_t kThingBytes = 10;    // x, y, angle, type, flags: two bytes each
constexpr int32_t kLinedefBytes = 14;  // start vertex 0, end vertex 2, flags 4
constexpr int32_t kVertexBytes = 4;    // x, y
using RecordBytes = std::array<uint8_t, kThingBytes>;

// A game file read whole for a check: the directory and the lumps of one level,
// each decoded once. Nothing here writes, seeks for another pass or ends the
// program: every fault comes back as a text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/binfile.h"
#include "wad/thing.h"

struct WadEntry {
  std::string name;
  int32_t position;
  int32_t sizeBytes;
};

struct WadDirectory {
  bool iwad = false;
  int64_t fileBytes = 0;
  std::vector<WadEntry> entries;
};

// The header and every entry. Empty when the file can be read as a game file;
// else why not: too short, not "IWAD" or "PWAD", a directory or an entry's lump
// outside the file.
std::string ReadWadDirectory(BinaryFile& file, WadDirectory& directory);
// The entries that begin a level ("E1M1", "MAP01"), in directory order.
std::vector<size_t> LevelMarkerEntries(const WadDirectory& directory);

// A linedef as the check needs it: its vertices, flags and sides (kNoSide: none).
constexpr uint16_t kNoSide = 0xFFFF;
struct LevelLine {
  uint16_t start, end;
  uint16_t flags;
  uint16_t right, left;
};
struct LevelVertex {
  int16_t x, y;
};

// One level's lumps, decoded. A lump the level lacks is named in missing; one
// whose size is not a whole number of records in ragged (its whole records are kept).
struct LevelData {
  std::string marker;
  std::vector<Thing> things;  // every record, numbered as ReadLevelThings numbers them
  std::vector<LevelVertex> vertices;
  std::vector<LevelLine> lines;
  std::vector<uint16_t> sideSectors;  // each sidedef's sector number
  int32_t sectorCount = 0;
  std::vector<std::string> missing;
  std::vector<std::string> ragged;
};

// The level whose marker is entry markerEntry: the lumps that follow it, up to
// the first entry that is not one of a level's. Empty, or why it cannot be read.
std::string ReadLevelData(BinaryFile& file, const WadDirectory& directory, size_t markerEntry, LevelData& level);

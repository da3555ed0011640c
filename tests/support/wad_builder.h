// Builds WAD files for tests: named lumps, their directory, and raw entries
// that show one fault each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/system_reset.h"

class TempFolder;

struct ThingSpec {
  int16_t x = 0, y = 0;
  int16_t angle = 0;
  int16_t type = 0;
  int16_t flags = 0;
};
struct VertexSpec {
  int16_t x = 0, y = 0;
};
struct LinedefSpec {
  uint16_t start = 0, end = 0;
  int16_t flags = 0;
  uint16_t right = 0, left = 0xFFFF;  // sidedef numbers; 0xFFFF: none
};

std::string ThingBytes(const ThingSpec& thing);
std::string ThingsLump(const std::vector<ThingSpec>& things);
std::string VertexesLump(const std::vector<VertexSpec>& vertices);
std::string LinedefsLump(const std::vector<LinedefSpec>& linedefs);
// Where thing n (1 on) is stored in a THINGS lump that starts at thingsStart:
// after the four records that are not editable.
int32_t ThingRecordOffset(int32_t thingsStart, int n);
// Little-endian bytes of a 32-bit value.
std::string Le32(int32_t value);

class WadBuilder {
 public:
  // A lump stored after the previous one; its entry comes next in the directory.
  WadBuilder& Lump(const std::string& name, const std::string& bytes);
  // Zero bytes in the data area before the next lump.
  WadBuilder& Gap(int32_t bytes);
  // A directory entry made of raw fields: the name is the 8 bytes as stored
  // (shorter names are NUL-padded), the position need not name a stored lump.
  WadBuilder& RawEntry(int32_t lumpPosition, int32_t lumpSize, const std::string& nameBytes);
  // The directory is placed at this offset (zero-filled up to it) instead of after the data.
  WadBuilder& DirectoryAt(int32_t offset);
  // The header names this offset whatever the directory's real place.
  WadBuilder& HeaderDirectoryOffset(int32_t offset);
  // Bytes after the directory, so the directory is not the last thing in the file.
  WadBuilder& Trailer(const std::string& bytes);

  std::string Build();
  // Writes the file into the folder (as doom.wad by default) and returns its bytes.
  std::string WriteTo(const TempFolder& folder, const std::string& name = "doom.wad");

  // After Build: where the i-th lump added is stored, where the directory starts.
  int32_t LumpStart(size_t index) const { return lumpStarts_.at(index); }
  int32_t DirectoryOffset() const { return directoryOffset_; }

 private:
  struct Chunk {
    int32_t lump;  // index into lumpStarts_, or -1 for a gap
    std::string bytes;
  };
  struct Entry {
    int32_t lump;  // -1 for a raw entry
    int32_t rawPosition, rawSize;
    std::string name;
  };
  std::vector<Chunk> chunks_;
  std::vector<Entry> entries_;
  int32_t lumpCount_ = 0;
  bool directoryPlaced_ = false;
  int32_t directoryAt_ = 0;
  bool headerOverride_ = false;
  int32_t headerOffset_ = 0;
  std::string trailer_;
  std::vector<int32_t> lumpStarts_;
  int32_t directoryOffset_ = 0;
};

// A level whose sides and sectors matter: each sidedef names its sector, and
// SECTORS holds sectorCount records.
struct SidedLevelSpec {
  std::vector<ThingSpec> things;
  std::vector<LinedefSpec> linedefs;
  std::vector<VertexSpec> vertices;
  std::vector<uint16_t> sideSectors{0};
  int sectorCount = 1;
};
std::string SidedefsLump(const std::vector<uint16_t>& sideSectors);
// Marker, THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS, NODES, SECTORS.
void AddSidedLevel(WadBuilder& wad, const std::string& marker, const SidedLevelSpec& level);

// A level as the game stores it: marker, THINGS, LINEDEFS, SIDEDEFS, VERTEXES.
void AddLevel(WadBuilder& wad, const std::string& marker, const std::vector<ThingSpec>& things,
              const std::vector<LinedefSpec>& linedefs, const std::vector<VertexSpec>& vertices);


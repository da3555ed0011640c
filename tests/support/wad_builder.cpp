/*
 * Assembles WAD files in memory as byte strings, for tests that need a game file of known content.
 * The lump functions turn specs into little-endian records, and AddLevel and AddSidedLevel pass
 * them to a WadBuilder in the order a level stores them. The builder's other calls just collect
 * chunks, directory entries and overrides; Build lays them out as header, data, directory and
 * trailer. LumpStart and DirectoryOffset answer from what the latest Build worked out, so they are
 * of use only after it.
 */
#include "support/wad_builder.h"

#include <stdexcept>

#include "mapview/draw.h"
#include "mapview/view.h"
#include "platform/binfile.h"
#include "platform/graph.h"
#include "support/temp_folder.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
// Keeps the low 16 bits, so signed and unsigned fields go through one function: -3000 is 0xF448
// and gives the bytes 48 F4, and a left side of 0xFFFF gives FF FF.
std::string Le16(int32_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A name of exactly 8 bytes, such as LINEDEFS, fills the field and has no NUL after it; a longer
// one throws, since it would shift every later directory entry.
std::string NameField(const std::string& name) {
  if (name.size() > 8) throw std::invalid_argument("a directory name has at most 8 bytes");
  std::string field = name;
  field.resize(8, '\0');
  return field;
}
}  // namespace

std::string Le32(int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  return {static_cast<char>(bits & 0xFF), static_cast<char>((bits >> 8) & 0xFF),
          static_cast<char>((bits >> 16) & 0xFF), static_cast<char>((bits >> 24) & 0xFF)};
}

// The reserved records come first and n counts from 1, hence the - 1: with 10-byte records and
// THINGS at 12, thing 1 is at 12 + 10 * 4 = 52.
int32_t ThingRecordOffset(int32_t thingsStart, int n) {
  return thingsStart + kThingBytes * (n + kReservedThings - 1);
}

std::string ThingBytes(const ThingSpec& thing) {
  return Le16(thing.x) + Le16(thing.y) + Le16(thing.angle) + Le16(thing.type) + Le16(thing.flags);
}

std::string ThingsLump(const std::vector<ThingSpec>& things) {
  std::string bytes;
  for (const ThingSpec& thing : things) bytes += ThingBytes(thing);
  return bytes;
}

std::string VertexesLump(const std::vector<VertexSpec>& vertices) {
  std::string bytes;
  for (const VertexSpec& vertex : vertices) bytes += Le16(vertex.x) + Le16(vertex.y);
  return bytes;
}

std::string LinedefsLump(const std::vector<LinedefSpec>& linedefs) {
  std::string bytes;
  for (const LinedefSpec& line : linedefs) {
    // special, tag, right side, left side
    bytes += Le16(line.start) + Le16(line.end) + Le16(line.flags) + Le16(0) + Le16(0) + Le16(line.right) + Le16(line.left);
  }
  return bytes;
}

// The same lump number in the chunk and in the entry lets Build fill in position and size later,
// when they are known.
WadBuilder& WadBuilder::Lump(const std::string& name, const std::string& bytes) {
  chunks_.push_back({lumpCount_, bytes});
  entries_.push_back({lumpCount_, 0, 0, NameField(name)});
  ++lumpCount_;
  return *this;
}

WadBuilder& WadBuilder::Gap(int32_t bytes) {
  chunks_.push_back({-1, std::string(static_cast<size_t>(bytes), '\0')});
  return *this;
}

WadBuilder& WadBuilder::RawEntry(int32_t lumpPosition, int32_t lumpSize, const std::string& nameBytes) {
  entries_.push_back({-1, lumpPosition, lumpSize, NameField(nameBytes)});
  return *this;
}

WadBuilder& WadBuilder::DirectoryAt(int32_t offset) {
  directoryPlaced_ = true;
  directoryAt_ = offset;
  return *this;
}

WadBuilder& WadBuilder::HeaderDirectoryOffset(int32_t offset) {
  headerOverride_ = true;
  headerOffset_ = offset;
  return *this;
}

WadBuilder& WadBuilder::Trailer(const std::string& bytes) {
  trailer_ = bytes;
  return *this;
}

std::string WadBuilder::Build() {
  // Twelve bytes are held for the header, whose fields are filled in last, when the directory's
  // place is known; positions thus count from the file's start, and the first lump lands at 12.
  std::string file(12, '\0');
  lumpStarts_.assign(static_cast<size_t>(lumpCount_), 0);
  std::vector<int32_t> sizes(static_cast<size_t>(lumpCount_), 0);
  for (const Chunk& chunk : chunks_) {
    if (chunk.lump >= 0) {
      // An empty marker gets the same start as the lump after it, with size 0, unless a gap lies
      // between them.
      lumpStarts_[static_cast<size_t>(chunk.lump)] = static_cast<int32_t>(file.size());
      sizes[static_cast<size_t>(chunk.lump)] = static_cast<int32_t>(chunk.bytes.size());
    }
    file += chunk.bytes;
  }
  if (directoryPlaced_) {
    if (static_cast<size_t>(directoryAt_) < file.size()) {
      throw std::invalid_argument("the directory would overlap the lumps");
    }
    file.resize(static_cast<size_t>(directoryAt_), '\0');
  }
  directoryOffset_ = static_cast<int32_t>(file.size());
  for (const Entry& entry : entries_) {
    const bool stored = entry.lump >= 0;
    file += Le32(stored ? lumpStarts_[static_cast<size_t>(entry.lump)] : entry.rawPosition);
    file += Le32(stored ? sizes[static_cast<size_t>(entry.lump)] : entry.rawSize);
    file += entry.name;
  }
  file += trailer_;
  file.replace(0, 12, "PWAD" + Le32(static_cast<int32_t>(entries_.size())) +
                          Le32(headerOverride_ ? headerOffset_ : directoryOffset_));
  return file;
}

std::string WadBuilder::WriteTo(const TempFolder& folder, const std::string& name) {
  std::string bytes = Build();
  folder.Write(name, bytes);
  return bytes;
}

void AddLevel(WadBuilder& wad, const std::string& marker, const std::vector<ThingSpec>& things,
              const std::vector<LinedefSpec>& linedefs, const std::vector<VertexSpec>& vertices) {
  wad.Lump(marker, "")
      .Lump("THINGS", ThingsLump(things))
      .Lump("LINEDEFS", LinedefsLump(linedefs))
      .Lump("SIDEDEFS", std::string(30, '\0'))
      .Lump("VERTEXES", VertexesLump(vertices))
      .Lump("SEGS", std::string(12, '\0'));
}


// Each record is 4 + 24 + 2 = 30 bytes; a side's index in sideSectors is the sidedef number that a
// linedef's right and left name.
std::string SidedefsLump(const std::vector<uint16_t>& sideSectors) {
  std::string bytes;
  // offsets, then the upper, lower and middle textures, then the sector
  for (const uint16_t sector : sideSectors) bytes += std::string(4, '\0') + std::string(24, '-') + Le16(sector);
  return bytes;
}

void AddSidedLevel(WadBuilder& wad, const std::string& marker, const SidedLevelSpec& level) {
  wad.Lump(marker, "")
      .Lump("THINGS", ThingsLump(level.things))
      .Lump("LINEDEFS", LinedefsLump(level.linedefs))
      .Lump("SIDEDEFS", SidedefsLump(level.sideSectors))
      .Lump("VERTEXES", VertexesLump(level.vertices))
      .Lump("SEGS", "")
      .Lump("SSECTORS", "")
      .Lump("NODES", "")
      .Lump("SECTORS", std::string(static_cast<size_t>(26 * level.sectorCount), '\0'));
}

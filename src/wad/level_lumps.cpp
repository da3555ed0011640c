/*
 * Reads a game file's directory and decodes the lumps of one level into plain vectors.
 * ReadWadDirectory comes first, because its checks on sizes and positions are what ReadLevelData
 * relies on when it reads a lump. LevelMarkerEntries then gives the indexes that ReadLevelData
 * takes as its starting entry. Both readers reset their result at the start and return an empty
 * text on success; after a fault the result may be partly filled and should not be used.
 */
#include "wad/level_lumps.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "format/byte_order.h"
#include "format/layout.h"
#include "wad/level_things.h"
#include "wad/records.h"
#include "wad/wad_file.h"

namespace {
constexpr int32_t kSidedefBytes = 30;
constexpr int32_t kSidedefSectorAt = 28;
constexpr int32_t kSectorBytes = 26;
constexpr const char* kLevelLumpNames[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
                                           "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS"};

// Decides where a level's run of lumps ends, so a name absent from the table cuts off whatever
// follows it.
bool IsLevelLumpName(const std::string& name) {
  return std::any_of(std::begin(kLevelLumpNames), std::end(kLevelLumpNames), [&](const char* n) { return name == n; });
}

// All count bytes at position, or why not.
std::string ReadExactly(BinaryFile& file, int64_t position, std::vector<uint8_t>& bytes, int64_t count) {
  bytes.resize(static_cast<size_t>(count));
  int64_t done = 0;
  while (done < count) {
    // Pieces of at most 16 MiB keep each request within 32 bits: 40,000,000 bytes are read as
    // 16,777,216 twice and then 6,445,568. A count of 0 makes no read at all, so an empty lump's
    // position does not matter.
    const auto want = static_cast<int32_t>(std::min<int64_t>(count - done, 1 << 24));
    int32_t got = 0;
    if (const int result = FileReadAt(file, position + done, bytes.data() + done, want, got); result != 0) {
      return "a read failed (error " + std::to_string(result) + ")";
    }
    // A read that succeeds with no bytes would otherwise repeat forever.
    if (got <= 0) return "the file ends early";
    done += got;
  }
  return "";
}
}  // namespace

std::string ReadWadDirectory(BinaryFile& file, WadDirectory& directory) {
  directory = WadDirectory{};
  if (const int result = FileSize(file, directory.fileBytes); result != 0) {
    return "its size cannot be read (error " + std::to_string(result) + ")";
  }
  if (directory.fileBytes < kHeaderBytes) return "it is too short for a game file's header";
  std::vector<uint8_t> header;
  if (std::string problem = ReadExactly(file, 0, header, kHeaderBytes); !problem.empty()) return problem;
  const bool iwad = std::memcmp(header.data(), "IWAD", 4) == 0;
  if (!iwad && std::memcmp(header.data(), "PWAD", 4) != 0) return "it does not begin with IWAD or PWAD";
  directory.iwad = iwad;
  // Held in 64 bits so that the product and sum in the bounds check cannot overflow, even for the
  // largest 32-bit values in the header.
  const int64_t count = FieldAt(header.data() + kHeaderCountAt);
  const int64_t start = FieldAt(header.data() + kHeaderDirectoryAt);
  if (count < 0 || start < 0 || start + count * kEntryBytes > directory.fileBytes) {
    return "its directory lies outside the file";
  }
  std::vector<uint8_t> bytes;
  if (std::string problem = ReadExactly(file, start, bytes, count * kEntryBytes); !problem.empty()) return problem;
  directory.entries.reserve(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const uint8_t* entry = bytes.data() + i * kEntryBytes;
    WadEntry read{"", FieldAt(entry + kEntryPositionAt), FieldAt(entry + kEntrySizeAt)};
    // A name that fills its field has no zero after it, so the width ends the loop as well.
    for (int k = 0; k < kEntryNameBytes && entry[kEntryNameAt + k] != 0; ++k) {
      read.name += static_cast<char>(entry[kEntryNameAt + k]);
    }
    // A marker's size is 0, and some files give it any position.
    if (read.sizeBytes < 0 ||
        (read.sizeBytes > 0 && (read.position < 0 || int64_t{read.position} + read.sizeBytes > directory.fileBytes))) {
      return "its directory entry " + std::to_string(i) + " points outside the file";
    }
    directory.entries.push_back(std::move(read));
  }
  return "";
}

std::vector<size_t> LevelMarkerEntries(const WadDirectory& directory) {
  std::vector<size_t> markers;
  for (size_t i = 0; i < directory.entries.size(); ++i) {
    if (IsLevelMarker(directory.entries[i].name)) markers.push_back(i);
  }
  return markers;
}

std::string ReadLevelData(BinaryFile& file, const WadDirectory& directory, size_t markerEntry, LevelData& level) {
  level = LevelData{};
  // Only the range is checked here, not that the entry is a marker; the index is expected to come
  // from LevelMarkerEntries on this same directory.
  if (markerEntry >= directory.entries.size()) return "no such entry";
  level.marker = directory.entries[markerEntry].name;
  struct Wanted {
    const char* name;
    int32_t recordBytes;
    const WadEntry* entry = nullptr;
  };
  // The order fixes the indexes of lumps below: 0 is THINGS, 1 LINEDEFS, 2 SIDEDEFS, 3 VERTEXES
  // and 4 SECTORS. A change here must be made there too.
  std::array<Wanted, 5> wanted{{{"THINGS", kThingBytes},
                                {"LINEDEFS", kLinedefBytes},
                                {"SIDEDEFS", kSidedefBytes},
                                {"VERTEXES", kVertexBytes},
                                {"SECTORS", kSectorBytes}}};
  for (size_t i = markerEntry + 1; i < directory.entries.size(); ++i) {
    const WadEntry& entry = directory.entries[i];
    // The next level's marker is not in the table of names, so it stops the search before that
    // level's lumps can be taken for this one's.
    if (!IsLevelLumpName(entry.name)) break;
    for (Wanted& w : wanted) {
      // When a name occurs twice in the run, the first entry is kept.
      if (w.entry == nullptr && entry.name == w.name) w.entry = &entry;
    }
  }
  std::array<std::vector<uint8_t>, 5> lumps;
  for (size_t k = 0; k < wanted.size(); ++k) {
    const Wanted& w = wanted[k];
    if (w.entry == nullptr) {
      // Its vector in lumps stays empty, so the decoding loops below pass over it and the level is
      // still returned.
      level.missing.emplace_back(w.name);
      continue;
    }
    if (w.entry->sizeBytes % w.recordBytes != 0) level.ragged.emplace_back(w.name);
    // Rounds down to whole records: a THINGS lump of 47 bytes is listed as ragged and 40 bytes,
    // four records, are read.
    const int64_t whole = w.entry->sizeBytes / w.recordBytes * w.recordBytes;
    if (std::string problem = ReadExactly(file, w.entry->position, lumps[k], whole); !problem.empty()) {
      return std::string(w.name) + ": " + problem;
    }
  }
  const std::vector<uint8_t>& things = lumps[0];
  for (size_t at = 0, i = 0; at + kThingBytes <= things.size(); at += kThingBytes, ++i) {
    RecordBytes record{};
    std::copy_n(things.data() + at, kThingBytes, record.data());
    // The reserved records get numbers below 1: record 0 becomes -3, record 3 becomes 0 and record
    // 4 is editable thing 1.
    level.things.push_back(DecodeThing(RecordOf(record), static_cast<int32_t>(i) - kReservedThings + 1));
  }
  const std::vector<uint8_t>& lines = lumps[1];
  for (size_t at = 0; at + kLinedefBytes <= lines.size(); at += kLinedefBytes) {
    // Bytes 6 to 9 of the linedef are passed over, since LevelLine has no field for them.
    const uint8_t* b = lines.data() + at;
    level.lines.push_back(LevelLine{UnsignedWordOf(b[0], b[1]), UnsignedWordOf(b[2], b[3]), UnsignedWordOf(b[4], b[5]),
                                    UnsignedWordOf(b[10], b[11]), UnsignedWordOf(b[12], b[13])});
  }
  const std::vector<uint8_t>& sides = lumps[2];
  for (size_t at = 0; at + kSidedefBytes <= sides.size(); at += kSidedefBytes) {
    level.sideSectors.push_back(UnsignedWordOf(sides[at + kSidedefSectorAt], sides[at + kSidedefSectorAt + 1]));
  }
  const std::vector<uint8_t>& vertices = lumps[3];
  for (size_t at = 0; at + kVertexBytes <= vertices.size(); at += kVertexBytes) {
    const uint8_t* b = vertices.data() + at;
    level.vertices.push_back(LevelVertex{WordOf(b[0], b[1]), WordOf(b[2], b[3])});
  }
  // Sectors are counted, not decoded; the count gives the bound for the numbers in sideSectors.
  level.sectorCount = static_cast<int32_t>(lumps[4].size() / kSectorBytes);
  return "";
}

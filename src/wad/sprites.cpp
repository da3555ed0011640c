/*
 * Collects the palette and chosen sprite lumps from a game file, and turns the bytes of one such
 * lump into a rectangle of palette indexes. ReadSpriteLumps walks the directory once, keeping
 * track of whether it is between sprite markers, and adds what it finds to the caller's
 * collection. DecodePicture is a separate step that needs no file and checks each offset against
 * the lump's size before reading there. Both return an empty text on success.
 */
#include "wad/sprites.h"

#include <algorithm>
#include <cstring>

#include "format/byte_order.h"
#include "format/layout.h"
#include "platform/read_only_file.h"

namespace {
constexpr int kPaletteBytes = kPaletteColours * 3;
// No sprite lump of either game comes near this; a larger one is damage, not a picture.
constexpr uint32_t kMostSpriteLumpBytes = 1 << 20;
// Keeps the directory's byte count within 32 bits.
constexpr uint32_t kMostEntries = 1 << 24;

uint32_t Le32At(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

int32_t Le16At(const uint8_t* b) { return WordOf(b[0], b[1]); }

std::string EntryName(const uint8_t* entry) {
  const char* name = reinterpret_cast<const char*>(entry + 8);
  // An eight-letter name has no terminator, so the length is capped at the field's width.
  return std::string(name, strnlen(name, 8));
}

bool Wanted(const std::string& name, const std::vector<std::string>& framesWanted) {
  // Matching by prefix lets one frame bring in all its rotations: TROOA takes both TROOA1 and
  // TROOA2A8. With no frames wanted, nothing matches.
  return std::any_of(framesWanted.begin(), framesWanted.end(),
                     [&](const std::string& frame) { return name.starts_with(frame); });
}

bool ReadSpan(const ReadOnlyFile& file, uint32_t position, uint32_t sizeBytes, std::vector<uint8_t>& bytes) {
  // Added in 64 bits: position 0xFFFFFFF0 with 32 bytes would wrap to 16 in 32 bits and pass.
  if (int64_t{position} + sizeBytes > file.sizeBytes) return false;
  bytes.resize(sizeBytes);
  return ReadOnlyReadAt(file, position, bytes.data(), sizeBytes) == 0;
}
}  // namespace

std::string ReadSpriteLumps(const std::string& path, const std::vector<std::string>& framesWanted, SpriteLumps& into) {
  ReadOnlyFile file;
  if (ReadOnlyOpen(file, path) != 0) return path + " cannot be read";
  // Declared after the open has succeeded, so every later return closes the file and a failed open
  // closes nothing.
  struct Closer {
    ReadOnlyFile& file;
    ~Closer() { ReadOnlyClose(file); }
  } closer{file};
  uint8_t header[kHeaderBytes];
  if (ReadOnlyReadAt(file, 0, header, kHeaderBytes) != 0) return path + " is too short for a game file";
  const uint32_t count = Le32At(header + kHeaderCountAt);
  const uint32_t offset = Le32At(header + kHeaderDirectoryAt);
  // The offset is tested first, so the subtraction in the last test cannot go below zero.
  if (offset > file.sizeBytes || count > kMostEntries || int64_t{count} * kEntryBytes > file.sizeBytes - offset) {
    return path + " has a directory past its end";
  }
  std::vector<uint8_t> directory;
  if (!ReadSpan(file, offset, count * kEntryBytes, directory)) return path + " cannot be read";

  bool inSprites = false;
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = directory.data() + size_t{i} * kEntryBytes;
    const std::string name = EntryName(entry);
    const uint32_t position = Le32At(entry), sizeBytes = Le32At(entry + 4);
    if (name == "S_START" || name == "SS_START") {
      inSprites = true;
    } else if (name == "S_END" || name == "SS_END") {
      inSprites = false;
    } else if (name == "PLAYPAL") {
      // Accepted anywhere in the directory, inside the sprite markers or not. Only the first
      // palette of the lump is taken, and a later PLAYPAL replaces an earlier one.
      if (sizeBytes >= kPaletteBytes && ReadSpan(file, position, kPaletteBytes, bytes)) {
        std::memcpy(into.palette, bytes.data(), kPaletteBytes);
        into.hasPalette = true;
      }
    } else if (inSprites && sizeBytes > 0 && sizeBytes <= kMostSpriteLumpBytes && Wanted(name, framesWanted)) {
      // A lump that lies past the file's end is left out, as if it were not there.
      if (ReadSpan(file, position, sizeBytes, bytes)) into.lumps[name] = bytes;
    }
  }
  return {};
}

std::string DecodePicture(const uint8_t* bytes, size_t sizeBytes, DecodedPicture& picture) {
  picture = DecodedPicture{};
  constexpr size_t kPictureHeaderBytes = 8;
  if (sizeBytes < kPictureHeaderBytes) return "a picture shorter than its header";
  const int32_t width = Le16At(bytes), height = Le16At(bytes + 2);
  if (width <= 0 || height <= 0) return "a picture of no size";
  if (width > kMostPictureSide || height > kMostPictureSide) return "a picture too large";
  // Each column has a four-byte offset after the header, so a width of 64 needs at least 264
  // bytes.
  if (kPictureHeaderBytes + size_t{4} * static_cast<size_t>(width) > sizeBytes) return "a column table past the lump";
  DecodedPicture decoded;
  decoded.width = width;
  decoded.height = height;
  decoded.leftOffset = Le16At(bytes + 4);
  decoded.topOffset = Le16At(bytes + 6);
  // Posts cover only the solid parts of a column; rows that no post reaches keep this value.
  decoded.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), kClearPixel);
  for (int32_t column = 0; column < width; ++column) {
    size_t at = Le32At(bytes + kPictureHeaderBytes + 4 * static_cast<size_t>(column));
    for (;;) {
      if (at >= sizeBytes) return "a column past the lump";
      const int32_t top = bytes[at];
      if (top == 0xFF) break;
      if (at + 3 > sizeBytes) return "a post past the lump";
      const int32_t length = bytes[at + 1];
      // A post: its top row, its length, a pad byte, the pixels, a pad byte.
      if (at + 4 + static_cast<size_t>(length) > sizeBytes) return "a post past the lump";
      // Rows below the picture are dropped: with height 56, a post of 10 pixels from row 50 fills
      // rows 50 to 55 and loses four.
      for (int32_t k = 0; k < length && top + k < height; ++k) {
        decoded.pixels[static_cast<size_t>(top + k) * static_cast<size_t>(width) + static_cast<size_t>(column)] =
            bytes[at + 3 + static_cast<size_t>(k)];
      }
      // Moves on by the full length even when rows were dropped. The step is at least 4, so a post
      // of length 0 cannot hold the loop in place.
      at += 4 + static_cast<size_t>(length);
    }
  }
  // Handed over only when every column decoded, so a fault leaves the caller an empty picture.
  picture = std::move(decoded);
  return {};
}

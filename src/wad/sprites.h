// The game file's sprite pictures and its palette, read once and never written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int kPaletteColours = 256;

// The lumps of the sprite frames asked for, by lump name ("TROOA2A8"), and the
// first palette of PLAYPAL.
struct SpriteLumps {
  bool hasPalette = false;
  uint8_t palette[kPaletteColours][3]{};
  std::map<std::string, std::vector<uint8_t>> lumps;
};

// Reads the lumps between the sprite markers (S_START or SS_START to S_END or
// SS_END) whose names begin with one of the frames asked for (sprite and frame
// letter, "TROOA"), and PLAYPAL's first palette, from the file at path, opened
// for reading only. What it finds replaces what `into` holds, so a PWAD read
// after its IWAD goes over it. Returns an empty text, or what kept the file
// from being read (a damaged directory keeps what was read before it).
std::string ReadSpriteLumps(const std::string& path, const std::vector<std::string>& framesWanted, SpriteLumps& into);

// A picture of the picture format, its pixels row by row; kClearPixel where no column post covers it.
constexpr int16_t kClearPixel = -1;
// Real sprites are a few hundred pixels a side; larger ones are taken for damage.
constexpr int32_t kMostPictureSide = 1024;
struct DecodedPicture {
  int32_t width = 0, height = 0;
  int32_t leftOffset = 0, topOffset = 0;
  std::vector<int16_t> pixels;
};
// Decodes the lump; an empty text when it is whole, else what is wrong with it
// (a zero or too large size, a column or a post past the lump), and nothing is
// kept. Posts that reach below the picture are cut at its bottom.
std::string DecodePicture(const uint8_t* bytes, size_t sizeBytes, DecodedPicture& picture);

// Lumps of the picture format and a palette, built in code for the sprite tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One post: its top row and its pixels (palette indices).
struct PostSpec {
  uint8_t top;
  std::vector<uint8_t> pixels;
};
// A picture lump of these columns, each a list of posts closed by 0xFF.
std::string PictureLump(int16_t width, int16_t height, const std::vector<std::vector<PostSpec>>& columns,
                        int16_t leftOffset = 0, int16_t topOffset = 0);
// A PLAYPAL lump whose first palette maps index i to (i, i, i), except the colours given.
std::string GreyPalette(const std::vector<std::pair<uint8_t, uint32_t>>& colours = {});

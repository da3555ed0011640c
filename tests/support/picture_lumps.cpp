/*
 * Builds picture lumps and palettes as byte strings; PictureLump grows an offset table and the
 * column data side by side and joins them behind an 8-byte header.
 */
#include "support/picture_lumps.h"

#include "support/wad_builder.h"

namespace {
std::string Le16(int16_t value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(static_cast<uint16_t>(value) >> 8)};
}
}  // namespace

std::string PictureLump(int16_t width, int16_t height, const std::vector<std::vector<PostSpec>>& columns,
                        int16_t leftOffset, int16_t topOffset) {
  const size_t tableEnd = 8 + 4 * columns.size();
  std::string table, body;
  for (const std::vector<PostSpec>& posts : columns) {
    // Offsets count from the lump's start and are taken before the column's own bytes go in: with
    // two columns the first is 8 + 8 = 16.
    table += Le32(static_cast<int32_t>(tableEnd + body.size()));
    for (const PostSpec& post : posts) {
      body += static_cast<char>(post.top);
      // One byte holds the length, and the zero bytes on either side of the pixels are not counted
      // in it.
      body += static_cast<char>(post.pixels.size());
      body += '\0';
      body.append(post.pixels.begin(), post.pixels.end());
      body += '\0';
    }
    body += '\xff';
  }
  return Le16(width) + Le16(height) + Le16(leftOffset) + Le16(topOffset) + table + body;
}

std::string GreyPalette(const std::vector<std::pair<uint8_t, uint32_t>>& colours) {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += std::string(3, static_cast<char>(i));
  for (const auto& [index, rgb] : colours) {
    palette[3 * index] = static_cast<char>(rgb >> 16 & 0xFF);
    palette[3 * index + 1] = static_cast<char>(rgb >> 8 & 0xFF);
    palette[3 * index + 2] = static_cast<char>(rgb & 0xFF);
  }
  // The game's PLAYPAL holds 14 palettes; only the first is read.
  return palette + std::string(13 * 768, '\x7f');
}

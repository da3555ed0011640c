/*
 * Copies a rectangle of palette-indexed pixels into a target, each source pixel becoming a scale x
 * scale block. ScaleArea clips the area with ScaledRect, has ScaleRow expand the first visible
 * target row of each picture row, and copies that row down for the rest of the block. The scale is
 * a divisor throughout, so it must be at least 1.
 */
#include "platform/scaled_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {
void Store(uint8_t* at, int bytesPerPixel, uint32_t value) {
  if (bytesPerPixel == 4) {
    std::memcpy(at, &value, 4);
  } else {
    // Writing exactly bytesPerPixel bytes keeps a 3-byte pixel from spilling into its neighbour or
    // past the row's end.
    for (int i = 0; i < bytesPerPixel; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// Whole blocks of 32-bit pixels at a scale known here: one wide store each.
template <int kScale>
void WholeBlocks(const uint8_t* source, const uint32_t* colors, int columns, uint8_t* out) {
  for (int c = 0; c < columns; ++c) {
    uint32_t block[kScale];
    // The mask keeps the index inside the 16 colours whatever the upper four bits hold.
    for (uint32_t& pixel : block) pixel = colors[source[c] & 0x0F];
    std::memcpy(out + static_cast<std::ptrdiff_t>(c) * sizeof block, block, sizeof block);
  }
}

// Target columns x to blockEnd (inclusive) in the colour of one picture pixel.
void PartBlock(uint8_t* row, int bytes, int x, int blockEnd, uint32_t value) {
  uint8_t* at = row + static_cast<std::ptrdiff_t>(x) * bytes;
  const int count = blockEnd - x + 1;
  if (bytes == 1) {
    std::memset(at, static_cast<uint8_t>(value), static_cast<size_t>(count));
  } else {
    for (int i = 0; i < count; ++i) Store(at + i * bytes, bytes, value);
  }
}

// One target row of a picture row, from target column firstX to lastX
// (inclusive): a block cut by the clip at either end, whole blocks between.
void ScaleRow(const uint8_t* source, const ScaledTarget& target, int firstX, int lastX, uint8_t* row) {
  const int bytes = target.bytesPerPixel;
  const int scale = target.scale;
  // With originX 10, scale 3 and columns 14 to 29, column is 1 and its block ends at 15, so 14 to
  // 15 is a part block. Four whole blocks fill 16 to 27, and 28 to 29 is the cut end.
  int column = (firstX - target.originX) / scale;
  int x = firstX;
  const int firstEnd = std::min(lastX, target.originX + (column + 1) * scale - 1);
  // The second test catches a block that starts on its edge but is cut short by lastX.
  if (x != target.originX + column * scale || firstEnd - x + 1 < scale) {
    PartBlock(row, bytes, x, firstEnd, target.colors[source[column] & 0x0F]);
    x = firstEnd + 1;
    ++column;
  }
  const int whole = (lastX - x + 1) / scale;
  uint8_t* at = row + static_cast<std::ptrdiff_t>(x) * bytes;
  if (bytes == 4 && scale <= 4) {
    switch (scale) {
      case 1: WholeBlocks<1>(source + column, target.colors, whole, at); break;
      case 2: WholeBlocks<2>(source + column, target.colors, whole, at); break;
      case 3: WholeBlocks<3>(source + column, target.colors, whole, at); break;
      default: WholeBlocks<4>(source + column, target.colors, whole, at); break;
    }
  } else {
    for (int c = 0; c < whole; ++c) PartBlock(row, bytes, x + c * scale, x + c * scale + scale - 1,
                                              target.colors[source[column + c] & 0x0F]);
  }
  x += whole * scale;
  column += whole;
  if (x <= lastX) PartBlock(row, bytes, x, lastX, target.colors[source[column] & 0x0F]);
}
}  // namespace

// The area's right and bottom are inclusive, hence the + 1. For originX -7, scale 3 and columns 2
// to 3, left is -1, clipped to 0, and right is 5, so the width is 5. The 64-bit products cannot
// overflow before the clip.
TargetRect ScaledRect(const FrameArea& area, const ScaledTarget& target) {
  int64_t left = std::max<int64_t>(0, target.originX + int64_t{area.left} * target.scale);
  int64_t top = std::max<int64_t>(0, target.originY + int64_t{area.top} * target.scale);
  int64_t right = std::min<int64_t>(target.width, target.originX + int64_t{area.right + 1} * target.scale);
  int64_t bottom = std::min<int64_t>(target.height, target.originY + int64_t{area.bottom + 1} * target.scale);
  if (right <= left || bottom <= top) return {};
  return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
          static_cast<int>(bottom - top)};
}

TargetRect ScaleArea(const uint8_t picture[kScreenHeight][kScreenWidth], const FrameArea& area,
                     const ScaledTarget& target) {
  const TargetRect rect = ScaledRect(area, target);
  // An empty result has width and height both 0, so one test is enough.
  if (rect.width == 0) return rect;
  const size_t rowBytes = static_cast<size_t>(rect.width) * target.bytesPerPixel;
  const uint8_t* previous = nullptr;
  int previousRow = -1;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    uint8_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
    const int pictureRow = (y - target.originY) / target.scale;
    // The other rows of a block repeat its first.
    if (pictureRow == previousRow) {
      std::memcpy(row + static_cast<std::ptrdiff_t>(rect.x) * target.bytesPerPixel, previous, rowBytes);
      continue;
    }
    ScaleRow(picture[pictureRow], target, rect.x, rect.x + rect.width - 1, row);
    // This points into the target itself, so the copies need no buffer of their own.
    previous = row + static_cast<std::ptrdiff_t>(rect.x) * target.bytesPerPixel;
    previousRow = pictureRow;
  }
  return rect;
}

#include "platform/scaled_picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {
void Store(uint8_t* at, int bytesPerPixel, uint32_t value) {
  if (bytesPerPixel == 4) {
    std::memcpy(at, &value, 4);
  } else {
    for (int i = 0; i < bytesPerPixel; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// One target row of a picture row, from target column firstX to lastX
// (inclusive), block by block: no division but the first.
void ScaleRow(const uint8_t* source, const ScaledTarget& target, int firstX, int lastX, uint8_t* row) {
  const int bytes = target.bytesPerPixel;
  int column = (firstX - target.originX) / target.scale;
  int x = firstX;
  int blockEnd = std::min(lastX, target.originX + (column + 1) * target.scale - 1);
  for (;;) {
    const uint32_t value = target.colors[source[column] & 0x0F];
    const int count = blockEnd - x + 1;
    uint8_t* at = row + static_cast<std::ptrdiff_t>(x) * bytes;
    if (bytes == 4) {
      for (int i = 0; i < count; ++i) std::memcpy(at + 4 * i, &value, 4);
    } else if (bytes == 1) {
      std::memset(at, static_cast<uint8_t>(value), static_cast<size_t>(count));
    } else {
      for (int i = 0; i < count; ++i) Store(at + i * bytes, bytes, value);
    }
    x = blockEnd + 1;
    if (x > lastX) return;
    ++column;
    blockEnd = std::min(lastX, x + target.scale - 1);
  }
}
}  // namespace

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
    previous = row + static_cast<std::ptrdiff_t>(rect.x) * target.bytesPerPixel;
    previousRow = pictureRow;
  }
  return rect;
}

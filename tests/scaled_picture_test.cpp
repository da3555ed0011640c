// Areas of the picture scaled into a window's pixels: every target pixel
// written is its picture pixel's colour, and nothing outside the area's
// rectangle or the target is touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graph.h"
#include "platform/scaled_picture.h"

namespace {
uint8_t picture[kScreenHeight][kScreenWidth];

// Puts the pixel together from its bytes, lowest first, so one comparison serves 1 to 4 bytes a
// pixel, also the 3-byte pixel that has no integer type of its own. It does not check bounds: x
// and y must lie on the target.
uint32_t ValueAt(const std::vector<uint8_t>& pixels, const ScaledTarget& t, int x, int y) {
  uint32_t value = 0;
  for (int i = 0; i < t.bytesPerPixel; ++i) {
    value |= uint32_t{pixels[static_cast<size_t>(y) * t.pitch + x * t.bytesPerPixel + i]} << (8 * i);
  }
  return value;
}

TEST(ScaledPictureTest, AreasLandScaledAndClippedOnTheTarget) {
  // One step right changes the colour by 7 and one step down by 3, modulo 16, so a result shifted
  // by a single column or row shows up as wrong pixels. Any 16 neighbouring columns hold all 16
  // colours.
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) picture[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
  const struct Case {
    const char* what;
    int scale, bytesPerPixel, width, height, originX, originY;
    FrameArea area;
  } cases[] = {
      {"the whole picture at scale 1", 1, 1, 640, 480, 0, 0, kWholeFrame},
      {"a pointer cell at scale 3, 32 bits", 3, 4, 1920, 1440, 0, 0, {93, 92, 108, 107}},
      {"a label row at scale 2, centred with bars, 24 bits", 2, 3, 1300, 1000, 10, 20, {0, 10, 23, 17}},
      {"a window smaller than the picture, 16 bits", 2, 2, 1000, 700, -140, -130, kWholeFrame},
      {"an area off the target", 2, 4, 1000, 700, -140, -130, {0, 0, 60, 60}},
      {"the last pixel at scale 4", 4, 4, 2560, 1920, 0, 0, {639, 479, 639, 479}},
      {"blocks cut by the clip at both ends, scale 3, 32 bits", 3, 4, 1000, 700, -139, -130, kWholeFrame},
      {"blocks cut at both ends, scale 5, 32 bits", 5, 4, 1003, 700, -142, -130, {20, 20, 300, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScaledTarget t;
    t.scale = c.scale;
    t.bytesPerPixel = c.bytesPerPixel;
    t.width = c.width;
    t.height = c.height;
    t.pitch = c.width * c.bytesPerPixel + 8;  // rows padded, as surfaces may be
    t.originX = c.originX;
    t.originY = c.originY;
    // The low byte runs from 0xC0 to 0xCF, so the 16 colours stay distinct even when a target
    // keeps one byte a pixel.
    for (uint32_t i = 0; i < 16; ++i) t.colors[i] = 0x00A0B0C0u + i * 0x010101u;  // keeps clear of the sentinel
    const uint32_t sentinel = 0xEE;  // the byte every target pixel starts with
    std::vector<uint8_t> pixels(static_cast<size_t>(t.pitch) * t.height, 0xEE);
    t.pixels = pixels.data();
    TargetRect rect = ScaleArea(picture, c.area, t);
    // The case is recognised by its label, so renaming it there means renaming it here. Its right
    // edge is -140 + 61 * 2 = -18, left of the target.
    EXPECT_EQ(rect.width == 0, std::string(c.what) == "an area off the target");
    int wrong = 0;
    for (int y = 0; y < t.height; ++y) {
      for (int x = 0; x < t.width; ++x) {
        const bool inside = x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
        uint32_t expected = sentinel;
        if (inside) {
          // Undoes the scaling by whole blocks. With origin -139 and scale 3, x = 0 gives 139 / 3
          // = 46; that block starts at 138, so only two of its three columns show.
          int column = (x - t.originX) / t.scale;
          int row = (y - t.originY) / t.scale;
          EXPECT_TRUE(column >= c.area.left && column <= c.area.right && row >= c.area.top && row <= c.area.bottom);
          // The mask is built in 64 bits because a 4-byte pixel shifts by 32, which a 32-bit type
          // cannot do. Two bytes turn 0xA0B0C0 into 0xB0C0.
          expected = t.colors[picture[row][column]] & ((uint64_t{1} << (8 * c.bytesPerPixel)) - 1);
        } else if (c.bytesPerPixel > 1) {
          expected = 0;
          for (int i = 0; i < c.bytesPerPixel; ++i) expected |= 0xEEu << (8 * i);
        }
        wrong += ValueAt(pixels, t, x, y) != expected;
      }
    }
    EXPECT_EQ(wrong, 0);
    // The rectangle is all of the area that lies on the target.
    int64_t left = std::max<int64_t>(0, t.originX + int64_t{c.area.left} * t.scale);
    // Area bounds are inclusive, hence the + 1: column 639 at scale 4 covers 2556 up to 2560, four
    // pixels wide.
    int64_t right = std::min<int64_t>(t.width, t.originX + int64_t{c.area.right + 1} * t.scale);
    int64_t top = std::max<int64_t>(0, t.originY + int64_t{c.area.top} * t.scale);
    int64_t bottom = std::min<int64_t>(t.height, t.originY + int64_t{c.area.bottom + 1} * t.scale);
    if (right > left && bottom > top) {
      EXPECT_EQ(rect.x, left);
      EXPECT_EQ(rect.width, right - left);
      EXPECT_EQ(rect.y, top);
      EXPECT_EQ(rect.height, bottom - top);
    }
  }
}
}  // namespace

/*
 * Keeps the mouse driver's state and draws its pointer over a copy of the frame. Functions that
 * alter what the pointer looks like or where it stands report its cell to the record of changes,
 * before the alteration for the old cell and after it for the new one. Buttons and wheel steps
 * only gather in the state until they are read. The compose functions read that state and leave it
 * as it is.
 */
#include "platform/mouse_driver.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"

MouseDriverState MouseDriver = FreshMouseDriver();

namespace {
// The default pointer: an arrow, black outline (B) around a white body (W).
constexpr const char* kArrow[16] = {
    "B...............", "BB..............", "BWB.............", "BWWB............",
    "BWWWB...........", "BWWWWB..........", "BWWWWWB.........", "BWWWWWWB........",
    "BWWWWWWWB.......", "BWWWWWBBBB......", "BWWBWWB.........", "BWB.BWWB........",
    "BB..BWWB........", "B....BWWB.......", ".....BWWB.......", "......BB........",
};

void DefaultShape(MouseDriverState& driver) {
  for (int row = 0; row < 16; ++row) {
    driver.screenMask[row] = 0xFFFF;
    driver.cursorMask[row] = 0;
    for (int column = 0; column < 16; ++column) {
      // Column 0 is the top bit. A dot keeps the frame's pixel (screen 1, cursor 0), B gives 0
      // (both 0) and W gives 15 (screen 0, cursor 1). The row BWB thus has screen mask 1FFFh and
      // cursor mask 4000h.
      uint16_t bit = static_cast<uint16_t>(0x8000 >> column);
      if (kArrow[row][column] != '.') driver.screenMask[row] &= static_cast<uint16_t>(~bit);
      if (kArrow[row][column] == 'W') driver.cursorMask[row] |= bit;
    }
  }
  driver.hotX = 0;
  driver.hotY = 0;
}

// The pointer's 16 x 16 cell, where it shows.
void PointerChanged(const MouseDriverState& driver) {
  // A hidden pointer marks nothing, so moving it causes no present.
  if (!PointerShown(driver)) return;
  int32_t left = int32_t{driver.x} - driver.hotX;
  int32_t top = int32_t{driver.y} - driver.hotY;
  MarkPointerChanged(left, top, left + 15, top + 15);
}
}  // namespace

// The record starts with showCount -1, so the reset finds the pointer hidden and marks no change.
MouseDriverState FreshMouseDriver() {
  MouseDriverState driver;
  ResetDriver(driver);
  return driver;
}

void ResetDriver(MouseDriverState& driver) {
  // Must come first: it needs the old position, hot spot and show count to mark the cell being
  // vacated.
  PointerChanged(driver);
  driver.showCount = -1;
  driver.xMin = 0;
  driver.xMax = kScreenWidth - 1;
  driver.yMin = 0;
  driver.yMax = kScreenHeight - 1;
  driver.x = kScreenWidth / 2;
  driver.y = kScreenHeight / 2;
  driver.wheelReported = false;
  driver.wheelSteps = 0;
  DefaultShape(driver);
}

void ShowPointer(MouseDriverState& driver) {
  // Stops at 0, so extra shows are not saved up and the next single hide still hides the pointer.
  if (driver.showCount < 0) ++driver.showCount;
  PointerChanged(driver);
}

void HidePointer(MouseDriverState& driver) {
  // Marked before the count drops, since a pointer already hidden would mark nothing and its image
  // would stay on the screen.
  PointerChanged(driver);
  if (driver.showCount > INT16_MIN) --driver.showCount;
}

bool PointerShown(const MouseDriverState& driver) { return driver.showCount >= 0; }

void MovePointer(MouseDriverState& driver, int32_t x, int32_t y) {
  int16_t newX = static_cast<int16_t>(std::clamp<int32_t>(x, driver.xMin, driver.xMax));
  int16_t newY = static_cast<int16_t>(std::clamp<int32_t>(y, driver.yMin, driver.yMax));
  // An unchanged position marks nothing; a pointer change would make a present due at once.
  if (newX == driver.x && newY == driver.y) return;
  PointerChanged(driver);
  driver.x = newX;
  driver.y = newY;
  PointerChanged(driver);
}

void SetHorizontalRange(MouseDriverState& driver, int16_t low, int16_t high) {
  driver.xMin = std::min(low, high);
  driver.xMax = std::max(low, high);
  // Moving to the present position clamps it into the new range: x 320 with a range of 0 to 100
  // becomes 100.
  MovePointer(driver, driver.x, driver.y);
}

void SetVerticalRange(MouseDriverState& driver, int16_t low, int16_t high) {
  driver.yMin = std::min(low, high);
  driver.yMax = std::max(low, high);
  MovePointer(driver, driver.x, driver.y);
}

void SetPointerShape(MouseDriverState& driver, int16_t hotX, int16_t hotY, const void* masks) {
  if (masks == nullptr) return;
  const auto* words = static_cast<const uint8_t*>(masks);
  // Marked on both sides of the change because a new hot spot shifts the cell.
  PointerChanged(driver);
  std::memcpy(driver.screenMask, words, sizeof driver.screenMask);
  // The cursor mask starts 32 bytes in, so masks must point to 64 readable bytes.
  std::memcpy(driver.cursorMask, words + sizeof driver.screenMask, sizeof driver.cursorMask);
  driver.hotX = hotX;
  driver.hotY = hotY;
  PointerChanged(driver);
}

void SetButton(MouseDriverState& driver, uint8_t button, bool down) {
  if (button > 2) return;
  uint8_t bit = static_cast<uint8_t>(1 << button);
  driver.buttons = static_cast<uint8_t>(down ? driver.buttons | bit : driver.buttons & ~bit);
}

void TurnWheel(MouseDriverState& driver, int32_t steps) {
  if (!driver.wheelReported) return;
  // Added in 64 bits so that no step count can overflow before the clamp to the 16-bit range.
  driver.wheelSteps = std::clamp<int64_t>(int64_t{driver.wheelSteps} + steps, INT16_MIN, INT16_MAX);
}

void ReportWheel(MouseDriverState& driver) { driver.wheelReported = true; }

// What does not fit stays for the next call: 200 steps are handed over as 127 and then 73.
int8_t TakeWheelSteps(MouseDriverState& driver) {
  const auto steps = static_cast<int8_t>(std::clamp<int32_t>(driver.wheelSteps, INT8_MIN, INT8_MAX));
  driver.wheelSteps -= steps;
  return steps;
}

void ComposePicture(const MouseDriverState& driver, const uint8_t frame[kScreenHeight][kScreenWidth],
                    uint8_t out[kScreenHeight][kScreenWidth]) {
  ComposePictureArea(driver, frame, kWholeFrame, out);
}

void ComposePictureArea(const MouseDriverState& driver, const uint8_t frame[kScreenHeight][kScreenWidth],
                        const FrameArea& area, uint8_t out[kScreenHeight][kScreenWidth]) {
  int width = area.right - area.left + 1;
  // The area is copied afresh first, so the masks work on frame pixels and not on a pointer drawn
  // earlier, which the XOR could invert back.
  for (int y = area.top; y <= area.bottom; ++y) std::memcpy(&out[y][area.left], &frame[y][area.left], width);
  if (!PointerShown(driver)) return;
  int left = driver.x - driver.hotX;
  int top = driver.y - driver.hotY;
  for (int row = 0; row < 16; ++row) {
    int y = top + row;
    // The cell may hang over the edge of the area, or of the frame near a border; those rows and
    // columns are skipped.
    if (y < area.top || y > area.bottom) continue;
    for (int column = 0; column < 16; ++column) {
      int x = left + column;
      if (x < area.left || x > area.right) continue;
      uint16_t bit = static_cast<uint16_t>(0x8000 >> column);
      uint8_t pixel = (driver.screenMask[row] & bit) ? out[y][x] : 0;
      // With both bits set the pixel is inverted: colour 3 becomes 12.
      if (driver.cursorMask[row] & bit) pixel ^= 0x0F;
      out[y][x] = pixel;
    }
  }
}

// The emulated mouse driver behind interrupt 33h: all its state in one record,
// the functions the interrupt handler calls, and the input the backends feed it.
#pragma once

#include <cstdint>

#include "platform/graph.h"

struct MouseDriverState {
  int16_t x = 320, y = 240;
  uint8_t buttons = 0;  // bit 0 left, 1 right, 2 middle
  // A release that came before a whole pass of the program had its button
  // down, held until a wait after such a pass (button_feed.h); the buttons
  // down all through the pass before the last wait; and those down when the
  // last wait ended, which the pass after it sees from its start.
  uint8_t releasesHeld = 0;
  uint8_t downAtWait = 0;
  uint8_t downForPass = 0;
  int16_t xMin = 0, xMax = kScreenWidth - 1;
  int16_t yMin = 0, yMax = kScreenHeight - 1;
  int16_t showCount = -1;  // shown at 0; each hide counts one down
  int16_t hotX = 0, hotY = 0;
  uint16_t screenMask[16] = {};
  uint16_t cursorMask[16] = {};
  // The wheel as wheel-mouse drivers report it: only once function 11h has
  // asked, as a signed count of steps (negative: away from the user) that
  // each function 3 hands over in BH and clears.
  bool wheelReported = false;
  int32_t wheelSteps = 0;
};

// The driver interrupt 33h talks to.
extern MouseDriverState MouseDriver;

// A driver as loaded: the state of a reset, no button down.
MouseDriverState FreshMouseDriver();

// Function 0: the pointer hidden, centred, over the whole screen, in the
// default arrow shape, the wheel not reported. The buttons stay as they are held.
void ResetDriver(MouseDriverState& driver);
// Function 1: one show undoes one hide; never more shown than shown.
void ShowPointer(MouseDriverState& driver);
// Function 2.
void HidePointer(MouseDriverState& driver);
bool PointerShown(const MouseDriverState& driver);
// Function 4 and the backends' pointer motion: the position, clamped to the range.
void MovePointer(MouseDriverState& driver, int32_t x, int32_t y);
// Functions 7 and 8: the range, a reversed pair taken the right way round.
void SetHorizontalRange(MouseDriverState& driver, int16_t low, int16_t high);
void SetVerticalRange(MouseDriverState& driver, int16_t low, int16_t high);
// Function 9: the 16 screen-mask words followed by the 16 cursor-mask words.
void SetPointerShape(MouseDriverState& driver, int16_t hotX, int16_t hotY, const void* masks);
void SetButton(MouseDriverState& driver, uint8_t button, bool down);
// The backends' wheel motion; ignored until function 11h.
void TurnWheel(MouseDriverState& driver, int32_t steps);
// Function 11h: the wheel is reported from now on.
void ReportWheel(MouseDriverState& driver);
// Function 3's BH: as many steps as a signed byte holds, taken off the count.
int8_t TakeWheelSteps(MouseDriverState& driver);

// The frame with the pointer drawn over it as the driver shows it: each pixel
// of the cell ANDed with its screen-mask bit, then XORed with its cursor-mask
// bit (both bits set turn colour c into 15 - c). The frame is not changed.
void ComposePicture(const MouseDriverState& driver, const uint8_t frame[kScreenHeight][kScreenWidth],
                    uint8_t out[kScreenHeight][kScreenWidth]);
// The same for one area of the frame (inside it): only that area of out is written.
void ComposePictureArea(const MouseDriverState& driver, const uint8_t frame[kScreenHeight][kScreenWidth],
                        const FrameArea& area, uint8_t out[kScreenHeight][kScreenWidth]);

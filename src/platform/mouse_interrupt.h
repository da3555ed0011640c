// What the mouse driver and its callers agree on: interrupt 33h, the function
// numbers in AX and the button bits that function 3 reports in BX.
#pragma once

#include <cstdint>

constexpr uint8_t kMouseInterrupt = 0x33;

enum class MouseFunction : uint16_t {
  Reset = 0x00,            // hides the pointer
  Show = 0x01,
  Hide = 0x02,
  Report = 0x03,           // position and buttons
  SetPosition = 0x04,
  HorizontalRange = 0x07,
  VerticalRange = 0x08,
  PointerShape = 0x09,     // graphics cursor masks
  WheelSupport = 0x11,     // from then on function 3 reports the wheel in BH
};

// Function 11h's answer in AX from a driver that has a wheel ("WM").
constexpr uint16_t kWheelDriverSignature = 0x574D;

// Function 9's pointer shape: a cell of 16 x 16 pixels, one mask word a row.
constexpr int kCursorCell = 16;

constexpr uint8_t kLeftButton = 1;
constexpr uint8_t kRightButton = 2;

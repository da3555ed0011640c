// The BGI graphics operations over one 640 x 480 frame of palette indices 0 to 15.
// Nothing is ever drawn outside the frame: every operation clips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr int16_t VGA = 9;
constexpr int16_t VGAHi = 2;
constexpr int16_t CopyPut = 0;
constexpr int16_t SolidFill = 1;
// Colours of the default palette the program names.
constexpr int16_t Black = 0;
constexpr int16_t Blue = 1;
constexpr int16_t Cyan = 3;
constexpr int16_t DarkGray = 8;
constexpr int16_t White = 15;
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// The frame the operations draw into; the pointer is never part of it.
extern uint8_t Frame[kScreenHeight][kScreenWidth];

// The built-in VGA driver, as handed to RegisterBGIdriver.
const void* EgaVgaDriverProc();
// Negative on failure; the built-in driver always registers.
int16_t RegisterBGIdriver(const void* driver);
// Opens the window titled as SetGraphTitle last said. When no window can be
// opened it writes one line with the reason and ends the program with code 1.
void InitGraph(int16_t& graphDriver, int16_t& graphMode, const std::string& pathToDriver);
void CloseGraph();
bool GraphicsActive();
// The title of the next window; an open window takes it at once.
void SetGraphTitle(const std::string& title);
// True when InitGraph will find a display to open its window on; otherwise
// false with the reason in failure. Shows nothing and writes nothing.
bool GraphicsAvailable(std::string& failure);
// Drops the mouse and keyboard input the window holds but has not handed on.
void DiscardWindowInput();
// The window raised and given the keyboard again.
void TakeWindowFocus();
// The whole frame in colour 0.
void ClearDevice();

int16_t GetMaxColor();  // 15
int16_t GetMaxX();      // 639
int16_t GetMaxY();      // 479
void SetColor(int16_t color);  // keeps the low four bits
int16_t GetColor();
// A standard integer rasterisation that sets both end points.
void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void PutPixel(int32_t x, int32_t y, int16_t color);
uint8_t GetPixel(int32_t x, int32_t y);  // 0 off the frame
// Default 8 x 8 font, top-left aligned at (x, y); only the glyphs' pixels are set.
void OutTextXY(int32_t x, int32_t y, std::string_view text);
void SetFillStyle(int16_t pattern, int16_t color);
void Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Bytes GetImage needs for the rectangle; a full-width strip of 201 rows fits 16 bits.
uint16_t ImageSize(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void GetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* bitmap);
// Copy mode, the one the program uses.
void PutImage(int32_t x, int32_t y, const void* bitmap, int16_t op);

// Clears the frame and the drawing state to what a process starts with (tests).
void ResetGraphics();

// The record of what changed on the screen since the picture was last
// presented: the areas the operations above drew into and the pointer's cells,
// in frame pixels. A backend presents only these, then clears the record.
struct FrameArea {
  int16_t left, top, right, bottom;  // inclusive
};
constexpr int kMaxChangedAreas = 16;
struct ScreenChanges {
  bool wholeWindow = false;  // everything, the bars around the picture too
  bool pointerChanged = false;  // the pointer moved, showed or hid
  int count = 0;
  FrameArea areas[kMaxChangedAreas] = {};
};
constexpr FrameArea kWholeFrame{0, 0, kScreenWidth - 1, kScreenHeight - 1};

// The area changed, clipped to the frame (nothing when it lies outside).
// Overlapping or touching areas are merged; a full record merges the nearest.
void MarkAreaChanged(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// The pointer's cell changed: an area changed that may be presented at once.
void MarkPointerChanged(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
// The whole window changed: a new window, an exposure, a resize.
void MarkScreenChanged();
bool ScreenChanged();
const ScreenChanges& PendingChanges();
void ClearScreenChanges();

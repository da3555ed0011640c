#include "catalogue/picker.h"

#include <string>

#include "catalogue/catalogue.h"
#include "driver/edit_loop.h"
#include "mapview/draw.h"
#include "platform/graph.h"
#include "platform/memory.h"
#include "pointer/mouse.h"

namespace {
struct ScreenStrip {
  int32_t x1, y1, x2, y2;
  uint16_t sizeBytes;
  void* block;
};

// The blocks are released however the picker is left, the program's end included.
struct ScreenSave {
  ScreenStrip strips[3];
  ~ScreenSave() {
    for (ScreenStrip& strip : strips) Release(strip);
  }
  static void Release(ScreenStrip& strip) {
    if (strip.block != nullptr) FreeMem(strip.block, strip.sizeBytes);
    strip.block = nullptr;
  }
};

const std::string& ListedName(int index) {
  static const std::string none;
  if (index < 0 || index > 100) return none;
  return Catalogue.entries[index].name;
}

// Position p shows entry p + 1 in columns of 27.
void DrawPosition(int16_t p, int16_t color) {
  SetColor(color);
  OutTextXY(105 + 150 * (p / 27), 106 + 10 * (p % 27), ListedName(p + 1));
}
}  // namespace

int16_t PickType() {
  MouseHide();
  ScreenSave save{{
      {0, 0, GetMaxX(), 200, 0, nullptr},
      {0, 200, GetMaxX(), 400, 0, nullptr},
      {0, 400, GetMaxX(), GetMaxY(), 0, nullptr},
  }};
  for (ScreenStrip& strip : save.strips) {
    strip.sizeBytes = ImageSize(strip.x1, strip.y1, strip.x2, strip.y2);
    strip.block = GetMem(strip.sizeBytes);
    GetImage(strip.x1, strip.y1, strip.x2, strip.y2, strip.block);
  }

  SetFillStyle(SolidFill, 1);
  Bar(100, 100, 540, 380);
  Rectangle(100, 100, 540, 380);  // in whatever colour the caller left set

  for (int16_t p = 0; p < Catalogue.lastIndex; ++p) {
    DrawPosition(p, maxColor);
  }

  MouseShow();
  MouseMoveTo(320, 240);
  MouseConfine(105, 535, 106, 374);

  int16_t highlight = 0;
  int16_t p;
  for (;;) {
    int16_t mx = MouseX();
    int16_t my = MouseY();
    int16_t column = static_cast<int16_t>((mx - 90) / 150);
    int16_t row = static_cast<int16_t>((my - 106) / 10);
    p = static_cast<int16_t>(27 * column + row);
    if (p != highlight) {
      MouseHide();
      DrawPosition(highlight, maxColor);
      DrawPosition(p, 3);
      highlight = p;
      MouseShow();
    }
    if (MouseButtonDown(1) && p < Catalogue.lastIndex) break;
  }
  while (MouseButtonDown(1)) {
  }

  MouseHide();
  for (ScreenStrip& strip : save.strips) {
    PutImage(strip.x1, strip.y1, strip.block, CopyPut);
    ScreenSave::Release(strip);
  }
  MouseShow();
  MouseConfine(0, 639, 0, 479);
  MouseMoveTo(EditState.pointerX, EditState.pointerY);
  SetColor(maxColor);
  return static_cast<int16_t>(p + 1);
}

#include "catalogue/picker.h"

#include <iterator>
#include <string>

#include "catalogue/catalogue.h"
#include "platform/graph.h"
#include "platform/memory.h"
#include "pointer/mouse.h"

namespace {
// One layout for where the names are drawn and where a press lands.
constexpr int16_t kRowsPerColumn = 27;
constexpr int16_t kColumnStep = 150;
constexpr int16_t kRowStep = 10;
constexpr int16_t kTextX = 105;
constexpr int16_t kTextY = 106;
// Deliberate: a column's hit area begins 15 pixels left of its text (x 239 is column 0, x 240 column 1).
constexpr int16_t kHitX = 90;
// The pointer's range while the picker is open: the listed area inside the panel.
constexpr int16_t kRangeLeft = 105, kRangeRight = 535, kRangeTop = 106, kRangeBottom = 374;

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
  if (index < 0 || index >= static_cast<int>(std::size(Catalogue.entries))) return none;
  return Catalogue.entries[index].name;
}

// Position p shows entry p + 1.
void DrawPosition(int16_t p, int16_t color) {
  SetColor(color);
  OutTextXY(kTextX + kColumnStep * (p / kRowsPerColumn), kTextY + kRowStep * (p % kRowsPerColumn), ListedName(p + 1));
}

int16_t PositionAt(int16_t mx, int16_t my) {
  const auto column = static_cast<int16_t>((mx - kHitX) / kColumnStep);
  const auto row = static_cast<int16_t>((my - kTextY) / kRowStep);
  return static_cast<int16_t>(kRowsPerColumn * column + row);
}
}  // namespace

int16_t PickType(int16_t returnX, int16_t returnY, int16_t nameColor) {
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

  SetFillStyle(SolidFill, Blue);
  Bar(100, 100, 540, 380);
  Rectangle(100, 100, 540, 380);  // in whatever colour the caller left set

  for (int16_t p = 0; p < Catalogue.lastIndex; ++p) {
    DrawPosition(p, nameColor);
  }

  MouseShow();
  MouseMoveTo(320, 240);
  MouseConfine(kRangeLeft, kRangeRight, kRangeTop, kRangeBottom);

  int16_t highlight = 0;
  int16_t p;
  for (;;) {
    int16_t mx = MouseX();
    int16_t my = MouseY();
    p = PositionAt(mx, my);
    if (p != highlight) {
      MouseHide();
      DrawPosition(highlight, nameColor);
      DrawPosition(p, Cyan);
      highlight = p;
      MouseShow();
    }
    if (MouseButtonDown(kLeftButton) && p < Catalogue.lastIndex) break;
  }
  while (MouseButtonDown(kLeftButton)) {
  }

  MouseHide();
  for (ScreenStrip& strip : save.strips) {
    PutImage(strip.x1, strip.y1, strip.block, CopyPut);
    ScreenSave::Release(strip);
  }
  MouseShow();
  MouseConfine(0, 639, 0, 479);
  MouseMoveTo(returnX, returnY);
  SetColor(nameColor);
  return static_cast<int16_t>(p + 1);
}

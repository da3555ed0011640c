#include "catalogue/picker.h"

#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "platform/crt.h"
#include "platform/font8x8.h"
#include "platform/graph.h"
#include "platform/memory.h"
#include "pointer/mouse.h"

namespace {
// One layout for where the names are drawn and where a press lands.
constexpr int16_t kRowsPerColumn = 27;
constexpr int16_t kColumns = 3;
constexpr int16_t kPageSize = kRowsPerColumn * kColumns;
constexpr int16_t kColumnStep = 150;
constexpr int16_t kRowStep = 10;
constexpr int16_t kTextX = 105;
constexpr int16_t kTextY = 106;
// Deliberate: a column's hit area begins 15 pixels left of its text (x 239 is column 0, x 240 column 1).
constexpr int16_t kHitX = 90;
// The pointer's range while the picker is open: the listed area inside the panel.
constexpr int16_t kRangeLeft = 105, kRangeRight = 535, kRangeTop = 106, kRangeBottom = 374;
constexpr int16_t kPanelLeft = 100, kPanelTop = 100, kPanelRight = 540, kPanelBottom = 380;
// A list of pages is one text row taller, for the page number under the last row of names.
constexpr int16_t kPagedPanelBottom = 392;
constexpr int16_t kPageNumberY = 382;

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

const std::string& ListedName(const CatalogueTable& catalogue, int index) {
  static const std::string none;
  if (index < 0 || index >= static_cast<int>(catalogue.entries.size())) return none;
  return catalogue.entries[index].name;
}

// The names listed (entries 1 to lastIndex) and the page shown. Up to one page
// the list is a single page drawn as it always was; more turn with the right button.
struct NameList {
  const CatalogueTable& catalogue;
  int16_t names;
  int16_t page;
  bool Paged() const { return names > kPageSize; }
  int16_t PageCount() const { return static_cast<int16_t>((names + kPageSize - 1) / kPageSize); }
  int16_t First() const { return static_cast<int16_t>(page * kPageSize); }
  // Whether position p of the page shown holds a listed name. On pages an empty
  // name (the catalogue's closing entry) is no name: a press below the last name
  // would give the thing type 0 unseen.
  bool Holds(int16_t p) const {
    if (!Paged()) return p < names;
    return p >= 0 && p < kPageSize && First() + p < names && !ListedName(catalogue, First() + p + 1).empty();
  }
};

ListPlace PlaceOfPosition(int16_t page, int16_t p) {
  return ListPlace{page, kTextX + kColumnStep * (p / kRowsPerColumn), kTextY + kRowStep * (p % kRowsPerColumn)};
}

// Position p of the page shows entry First() + p + 1. On a page of a longer list a
// name is cut at the panel's border; a single page draws names whole, as it always did.
void DrawPosition(const NameList& list, int16_t p, int16_t color) {
  if (p < 0) return;
  const ListPlace place = PlaceOfPosition(list.page, p);
  std::string_view name = ListedName(list.catalogue, list.First() + p + 1);
  if (list.Paged()) name = name.substr(0, static_cast<size_t>((kPanelRight - place.x) / kFontWidth));
  SetColor(color);
  OutTextXY(place.x, place.y, name);
}

void DrawPage(const NameList& list, int16_t nameColor) {
  SetFillStyle(SolidFill, Blue);
  const int16_t bottom = list.Paged() ? kPagedPanelBottom : kPanelBottom;
  Bar(kPanelLeft, kPanelTop, kPanelRight, bottom);
  Rectangle(kPanelLeft, kPanelTop, kPanelRight, bottom);  // in whatever colour the caller left set
  for (int16_t p = 0; p < kPageSize && list.Holds(p); ++p) {
    DrawPosition(list, p, nameColor);
  }
  if (!list.Paged()) return;
  const std::string number = std::to_string(list.page + 1) + "/" + std::to_string(list.PageCount());
  SetColor(nameColor);
  OutTextXY(kPanelRight - 4 - kFontWidth * static_cast<int32_t>(number.size()), kPageNumberY, number);
}

int16_t PositionAt(int16_t mx, int16_t my) {
  const auto column = static_cast<int16_t>((mx - kHitX) / kColumnStep);
  const auto row = static_cast<int16_t>((my - kTextY) / kRowStep);
  return static_cast<int16_t>(kRowsPerColumn * column + row);
}
}  // namespace

ListPlace PlaceOfEntry(int16_t index) {
  const auto position = static_cast<int16_t>(index - 1);
  return PlaceOfPosition(static_cast<int16_t>(position / kPageSize), static_cast<int16_t>(position % kPageSize));
}

int16_t PickType(const CatalogueTable& catalogue, PointerState& pointer, int16_t returnX, int16_t returnY,
                 int16_t nameColor) {
  MouseHide(pointer);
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

  NameList list{catalogue, catalogue.lastIndex, 0};
  const int16_t borderColor = GetColor();
  DrawPage(list, nameColor);

  MouseShow(pointer);
  MouseMoveTo(pointer, 320, 240);
  MouseConfine(pointer, kRangeLeft, kRangeRight, kRangeTop, kRangeBottom);

  int16_t highlight = 0;
  // The right press that opened the picker turns no page: a turn needs the button up first.
  bool rightHeld = true;
  int16_t p;
  for (;; ReleaseTimeSlice()) {
    int16_t mx = MouseX(pointer);
    int16_t my = MouseY(pointer);
    p = PositionAt(mx, my);
    if (p != highlight) {
      MouseHide(pointer);
      DrawPosition(list, highlight, nameColor);
      DrawPosition(list, p, Cyan);
      highlight = p;
      MouseShow(pointer);
    }
    if (MouseButtonDown(pointer, kLeftButton) && list.Holds(p)) break;
    if (!list.Paged()) continue;
    const bool rightDown = MouseButtonDown(pointer, kRightButton);
    if (rightDown && !rightHeld) {
      list.page = static_cast<int16_t>((list.page + 1) % list.PageCount());
      MouseHide(pointer);
      SetColor(borderColor);
      DrawPage(list, nameColor);
      highlight = -1;  // nothing highlighted on the new page yet
      MouseShow(pointer);
    }
    rightHeld = rightDown;
  }
  while (MouseButtonDown(pointer, kLeftButton)) ReleaseTimeSlice();

  MouseHide(pointer);
  for (ScreenStrip& strip : save.strips) {
    PutImage(strip.x1, strip.y1, strip.block, CopyPut);
    ScreenSave::Release(strip);
  }
  MouseShow(pointer);
  MouseConfine(pointer, 0, kScreenWidth - 1, 0, kScreenHeight - 1);
  MouseMoveTo(pointer, returnX, returnY);
  SetColor(nameColor);
  return static_cast<int16_t>(list.First() + p + 1);
}

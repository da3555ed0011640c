#include "catalogue/picker.h"

#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "catalogue/type_filter.h"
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
// Once a key is typed: what was typed and the kind, on the bottom row.
constexpr int16_t kTypedX = kPanelLeft + 4;
constexpr size_t kMostTypedLetters = 24;
// The picture box, left of the panel, where no name runs.
constexpr int16_t kBoxLeft = 4, kBoxTop = 100, kBoxRight = 95, kBoxBottom = 220;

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

// The names listed (entries 1 to lastIndex, or those a typed key narrowed the
// list to) and the page shown. Up to one page the list is a single page drawn
// as it always was; more turn with the right button.
struct NameList {
  const CatalogueTable& catalogue;
  int16_t names;
  int16_t page;
  const std::vector<int16_t>* narrowed = nullptr;
  bool Paged() const { return names > kPageSize; }
  int16_t PageCount() const { return static_cast<int16_t>((names + kPageSize - 1) / kPageSize); }
  int16_t First() const { return static_cast<int16_t>(page * kPageSize); }
  // The entry at position p of the page shown; -1 past a narrowed list's end.
  int16_t EntryAt(int16_t p) const {
    const int position = First() + p;
    if (narrowed == nullptr) return static_cast<int16_t>(position + 1);
    return p >= 0 && position < static_cast<int>(narrowed->size()) ? (*narrowed)[static_cast<size_t>(position)] : -1;
  }
  // Whether position p of the page shown holds a listed name. On pages an empty
  // name (the catalogue's closing entry) is no name: a press below the last name
  // would give the thing type 0 unseen.
  bool Holds(int16_t p) const {
    if (narrowed != nullptr) return p >= 0 && p < kPageSize && First() + p < names;
    if (!Paged()) return p < names;
    return p >= 0 && p < kPageSize && First() + p < names && !ListedName(catalogue, First() + p + 1).empty();
  }
};

// What was typed in the list; narrowed is empty until the first key.
struct TypedState {
  bool typed = false;
  bool keysHeld = false;  // a key the list does not take waits for the caller
  std::string letters;
  int kind = -1;  // -1: every kind
  std::vector<int16_t> narrowed;
};

ListPlace PlaceOfPosition(int16_t page, int16_t p) {
  return ListPlace{page, kTextX + kColumnStep * (p / kRowsPerColumn), kTextY + kRowStep * (p % kRowsPerColumn)};
}

// Position p of the page shows entry EntryAt(p). On a page of a longer list, or
// of a narrowed one, a name is cut at the panel's border; a single page draws
// names whole, as it always did.
void DrawPosition(const NameList& list, int16_t p, int16_t color) {
  if (p < 0) return;
  const ListPlace place = PlaceOfPosition(list.page, p);
  std::string_view name = ListedName(list.catalogue, list.EntryAt(p));
  if (list.Paged() || list.narrowed != nullptr) {
    name = name.substr(0, static_cast<size_t>((kPanelRight - place.x) / kFontWidth));
  }
  SetColor(color);
  OutTextXY(place.x, place.y, name);
}

void DrawPage(const NameList& list, int16_t nameColor, const TypedState& typed, const TypeListAids& aids) {
  SetFillStyle(SolidFill, Blue);
  const int16_t bottom = list.Paged() || typed.typed ? kPagedPanelBottom : kPanelBottom;
  Bar(kPanelLeft, kPanelTop, kPanelRight, bottom);
  Rectangle(kPanelLeft, kPanelTop, kPanelRight, bottom);  // in whatever colour the caller left set
  for (int16_t p = 0; p < kPageSize && list.Holds(p); ++p) {
    DrawPosition(list, p, nameColor);
  }
  if (typed.typed) {
    std::string line = "Find: " + typed.letters + "_";
    if (typed.kind >= 0) line += "  " + aids.kindNames[static_cast<size_t>(typed.kind)];
    if (list.names == 0) line += "  (none)";
    SetColor(nameColor);
    OutTextXY(kTypedX, kPageNumberY, line);
  }
  if (!list.Paged()) return;
  const std::string number = std::to_string(list.page + 1) + "/" + std::to_string(list.PageCount());
  SetColor(nameColor);
  OutTextXY(kPanelRight - 4 - kFontWidth * static_cast<int32_t>(number.size()), kPageNumberY, number);
}

void DrawPictureBox(const NameList& list, int16_t p, int16_t borderColor, const TypeListAids& aids) {
  SetFillStyle(SolidFill, Blue);
  Bar(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  SetColor(borderColor);
  Rectangle(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom);
  if (!list.Holds(p)) return;
  const int16_t entry = list.EntryAt(p);
  if (entry < 1 || entry >= static_cast<int>(list.catalogue.entries.size())) return;
  aids.drawPicture(CatalogueTypeOf(list.catalogue.entries[static_cast<size_t>(entry)]), kBoxLeft + 2, kBoxTop + 2,
                   kBoxRight - 2, kBoxBottom - 2);
}

bool TypedLetter(char key) { return key >= ' ' && key <= '~'; }

// One key typed in the list: whether it changed what is listed. A letter or a
// kind that would leave no name is not taken, so the list never empties. A key
// the list does not take goes back to the queue, and no key after it is read.
bool TakeKey(const CatalogueTable& catalogue, TypedState& typed, char key, const TypeListAids& aids) {
  if (TypedLetter(key)) {
    if (typed.letters.size() >= kMostTypedLetters) return false;
    std::vector<int16_t> narrowed = NarrowedEntries(catalogue, typed.letters + key, typed.kind, aids.kindOf);
    if (narrowed.empty()) return false;
    typed.letters += key;
    typed.narrowed = std::move(narrowed);
  } else if (key == kBackspaceKey) {
    if (!typed.letters.empty()) typed.letters.pop_back();
    typed.narrowed = NarrowedEntries(catalogue, typed.letters, typed.kind, aids.kindOf);
  } else if (key == kTabKey && !aids.kindNames.empty()) {
    // After the last kind comes every kind again (-1).
    const int kinds = static_cast<int>(aids.kindNames.size());
    for (int step = 1; step <= kinds + 1; ++step) {
      const int kind = (typed.kind + 1 + step) % (kinds + 1) - 1;
      std::vector<int16_t> narrowed = NarrowedEntries(catalogue, typed.letters, kind, aids.kindOf);
      if (narrowed.empty() && kind >= 0) continue;
      typed.kind = kind;
      typed.narrowed = std::move(narrowed);
      break;
    }
  } else {
    PutBackKey(key);
    typed.keysHeld = true;
    return false;
  }
  typed.typed = true;
  return true;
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
                 int16_t nameColor, const TypeListAids& aids) {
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
  TypedState typed;
  const int16_t borderColor = GetColor();
  DrawPage(list, nameColor, typed, aids);
  bool boxShown = aids.drawPicture && aids.pictureBoxAtOnce;
  if (boxShown) DrawPictureBox(list, -1, borderColor, aids);

  MouseShow(pointer);
  MouseMoveTo(pointer, 320, 240);
  MouseConfine(pointer, kRangeLeft, kRangeRight, kRangeTop, kRangeBottom);

  int16_t highlight = 0;
  // The right press that opened the picker turns no page: a turn needs the button up first.
  bool rightHeld = true;
  int16_t p;
  for (;; ReleaseTimeSlice()) {
    if (!typed.keysHeld && KeyPressed() && TakeKey(catalogue, typed, ReadKey(), aids)) {
      list.names = static_cast<int16_t>(typed.narrowed.size());
      list.page = 0;
      list.narrowed = &typed.narrowed;
      MouseHide(pointer);
      SetColor(borderColor);
      DrawPage(list, nameColor, typed, aids);
      boxShown = static_cast<bool>(aids.drawPicture);
      highlight = -1;  // the new list's name under the pointer is highlighted next
      MouseShow(pointer);
    }
    int16_t mx = MouseX(pointer);
    int16_t my = MouseY(pointer);
    p = PositionAt(mx, my);
    if (p != highlight) {
      MouseHide(pointer);
      DrawPosition(list, highlight, nameColor);
      DrawPosition(list, p, Cyan);
      if (boxShown) DrawPictureBox(list, p, borderColor, aids);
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
      DrawPage(list, nameColor, typed, aids);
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
  return list.EntryAt(p);
}

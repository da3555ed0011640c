/*
 * Lists the rows of the key table in a box over the map and puts the picture back afterwards.
 * ShowHelpPanel gets its text from HelpLines, sizes a centred box to it, saves the whole screen in
 * a SavedScreen, draws, and waits for a key or a button. The pointer is hidden around both the
 * save and the restore, so that its image does not get into the saved picture and the restore does
 * not paint over it while it is shown.
 */
#include "editor/help_panel.h"

#include <algorithm>
#include <vector>

#include "editor/keys.h"
#include "platform/crt.h"
#include "platform/font8x8.h"
#include "platform/graph.h"

namespace {
constexpr int kNameColumns = 14;  // characters kept for a key's name
constexpr int16_t kPanelColor = Blue, kBorderColor = White, kTitleColor = 14, kNameColor = 11, kTextColor = White;
constexpr int32_t kMargin = 6;
const char* const kTitle = "Keys and buttons - any key or click closes this list";

// Three strips, as a full-width strip of 201 rows is the most one image holds.
struct SavedScreen {
  std::vector<uint8_t> strips[3];
  // Tops and bottoms are both inclusive, so rows 200 and 400 lie in two strips; both copies come
  // from the same screen, and putting them back twice changes nothing.
  static constexpr int32_t kTops[3] = {0, 200, 400};
  static constexpr int32_t kBottoms[3] = {200, 400, kScreenHeight - 1};
  void Save() {
    for (int i = 0; i < 3; ++i) {
      strips[i].resize(ImageSize(0, kTops[i], kScreenWidth - 1, kBottoms[i]));
      GetImage(0, kTops[i], kScreenWidth - 1, kBottoms[i], strips[i].data());
    }
  }
  void Restore() const {
    for (int i = 0; i < 3; ++i) PutImage(0, kTops[i], strips[i].data(), CopyPut);
  }
};

bool AnyButtonDown(PointerState& pointer) {
  return MouseButtonDown(pointer, kLeftButton) || MouseButtonDown(pointer, kRightButton);
}
}  // namespace

std::vector<std::string> HelpLines() {
  std::vector<std::string> lines;
  for (const Binding& binding : kBindings) {
    std::string line = binding.name;
    // Pads to 14 columns, but leaves at least one space after a longer name: "ESC" gets 11 spaces,
    // a name of 14 characters gets one.
    line.resize(std::max<size_t>(line.size() + 1, kNameColumns), ' ');
    lines.push_back(line + binding.meaning);
  }
  return lines;
}

void ShowHelpPanel(PointerState& pointer) {
  const std::vector<std::string> lines = HelpLines();
  const int32_t rows = static_cast<int32_t>(lines.size()) + 2;  // the title and a gap
  // Rows 10 pixels apart while they fit, closer when the table has grown.
  const int32_t rowStep = std::max<int32_t>(kFontHeight + 1, std::min<int32_t>(10, (kScreenHeight - 2 * kMargin) / rows));
  size_t longest = std::string(kTitle).size();
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int32_t width = kFontWidth * static_cast<int32_t>(longest) + 2 * kMargin;
  const int32_t height = rowStep * rows + 2 * kMargin;
  // A box larger than the screen starts at the edge instead of at a negative coordinate.
  const int32_t left = std::max<int32_t>(0, (kScreenWidth - width) / 2);
  const int32_t top = std::max<int32_t>(0, (kScreenHeight - height) / 2);
  const int16_t colorBefore = GetColor();

  MouseHide(pointer);
  SavedScreen saved;
  saved.Save();
  SetFillStyle(SolidFill, kPanelColor);
  Bar(left, top, left + width - 1, top + height - 1);
  SetColor(kBorderColor);
  Rectangle(left, top, left + width - 1, top + height - 1);
  SetColor(kTitleColor);
  OutTextXY(left + kMargin, top + kMargin, kTitle);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int32_t y = top + kMargin + rowStep * static_cast<int32_t>(i + 2);
    SetColor(kNameColor);
    OutTextXY(left + kMargin, y, lines[i].substr(0, kNameColumns));
    SetColor(kTextColor);
    // The split is by column, not by word, so the part of a name beyond column 14 would be drawn
    // in the meaning's colour.
    if (lines[i].size() > kNameColumns) OutTextXY(left + kMargin + kFontWidth * kNameColumns, y, lines[i].substr(kNameColumns));
  }
  MouseShow(pointer);

  // Each look ends in the time-slice release, so that the wait costs nothing while idle.
  for (;; ReleaseTimeSlice()) {
    if (KeyPressed()) {
      // An extended key arrives as two reads; without the second, its scan code would stay queued
      // and be taken for a plain key by the next reader.
      if (ReadKey() == kExtendedKey) ReadKey();
      break;
    }
    if (AnyButtonDown(pointer)) {
      while (AnyButtonDown(pointer)) ReleaseTimeSlice();
      break;
    }
  }
  MouseWheelSteps(pointer);  // a wheel turned over the list zooms nothing afterwards

  MouseHide(pointer);
  saved.Restore();
  SetColor(colorBefore);
  MouseShow(pointer);
}

/*
 * Draws a modal box over the map and blocks until it is dismissed. ShowPanel saves the screen's
 * pixels, paints the box and its title, lets the caller's function draw the body, then polls keys
 * and buttons, and at the end puts the pixels back. The pointer is hidden both while saving and
 * while restoring, so that its own image does not end up in the saved strips.
 */
#include "editor/panel.h"

#include <algorithm>
#include <vector>

#include "platform/crt.h"
#include "platform/graph.h"

namespace {
constexpr int16_t kPanelColor = Blue, kBorderColor = White, kTitleColor = 14;

// Three strips, as a full-width strip of 201 rows is the most one image holds.
struct SavedScreen {
  std::vector<uint8_t> strips[3];
  static constexpr int32_t kTops[3] = {0, 200, 400};
  // Both ends are inclusive: rows 200 and 400 lie in two strips, with the same pixels in each.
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

PanelBox CentredPanel(int32_t width, int32_t height) {
  // On a 640-column screen a 300-wide panel starts at 170; one wider than the screen starts at 0.
  return PanelBox{std::max<int32_t>(0, (kScreenWidth - width) / 2), std::max<int32_t>(0, (kScreenHeight - height) / 2),
                  width, height};
}

void ShowPanel(PointerState& pointer, const PanelBox& box, const std::string& title,
               const std::function<void(const PanelBox&)>& drawBody) {
  const int16_t colorBefore = GetColor();
  MouseHide(pointer);
  SavedScreen saved;
  saved.Save();
  SetFillStyle(SolidFill, kPanelColor);
  Bar(box.left, box.top, box.left + box.width - 1, box.top + box.height - 1);
  SetColor(kBorderColor);
  Rectangle(box.left, box.top, box.left + box.width - 1, box.top + box.height - 1);
  SetColor(kTitleColor);
  OutTextXY(box.left + kPanelMargin, box.top + kPanelMargin, title);
  drawBody(box);
  MouseShow(pointer);

  // Each look ends in the time-slice release, so that the wait costs nothing while idle.
  for (;; ReleaseTimeSlice()) {
    if (KeyPressed()) {
      if (ReadKey() == kExtendedKey) ReadKey();
      break;
    }
    if (AnyButtonDown(pointer)) {
      while (AnyButtonDown(pointer)) ReleaseTimeSlice();
      break;
    }
  }
  MouseWheelSteps(pointer);  // a wheel turned over the panel zooms nothing afterwards

  MouseHide(pointer);
  saved.Restore();
  SetColor(colorBefore);
  MouseShow(pointer);
}

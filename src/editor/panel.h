// A panel over the map until a key or a click: a bordered box of the
// panels' colours with a title, the body drawn by the caller; the screen,
// the drawing colour and the pointer come back as they were.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pointer/mouse.h"

constexpr int16_t kPanelTextColor = 15;  // white
constexpr int32_t kPanelMargin = 6;

struct PanelBox {
  int32_t left, top, width, height;
};
// A box of this size centred on the screen.
PanelBox CentredPanel(int32_t width, int32_t height);
// Draws the box, its title and the body, waits for a key or a click (the key
// is taken, an extended key whole; the wheel's steps are dropped) and puts
// the screen back.
void ShowPanel(PointerState& pointer, const PanelBox& box, const std::string& title,
               const std::function<void(const PanelBox&)>& drawBody);

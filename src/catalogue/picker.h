#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "pointer/mouse.h"

// What the list may add to its names: kinds that Tab steps through, and a box
// that shows the picture of the type under the pointer. Without them Tab is a
// key the list does not take.
struct TypeListAids {
  std::vector<std::string> kindNames;
  std::function<int(int32_t type)> kindOf;  // an index into kindNames
  // Fills the box (inclusive corners) with the type's picture, or its cross.
  std::function<void(int32_t type, int32_t x1, int32_t y1, int32_t x2, int32_t y2)> drawPicture;
  bool pictureBoxAtOnce = false;  // else it shows once a key is typed in the list
};

// The modal list of catalogue names, drawn in nameColor, in pages of 81 that the
// right button turns when there are more; returns the chosen entry's index
// (1 to lastIndex) after the choosing press has been released, with the screen
// and the pointer's range put back, the pointer at (returnX, returnY) and
// nameColor the drawing colour.
// Typed letters narrow the list to the names that hold them, Backspace widens it
// and Tab steps through the kinds; the first other key (ESC among them) ends the
// list's reading of keys and waits, with all typed after it, for the caller.
int16_t PickType(const CatalogueTable& catalogue, PointerState& pointer, int16_t returnX, int16_t returnY,
                 int16_t nameColor, const TypeListAids& aids = {});

// Where the list shows entry index (1 on): its page (0 on) and the top-left
// corner of its name; a press on the name chooses it.
struct ListPlace {
  int16_t page;
  int32_t x, y;
};
ListPlace PlaceOfEntry(int16_t index);

#pragma once

#include <cstdint>

#include "catalogue/catalogue.h"
#include "pointer/mouse.h"

// The modal list of catalogue names, drawn in nameColor, in pages of 81 that the
// right button turns when there are more; returns the chosen entry's index
// (1 to lastIndex) after the choosing press has been released, with the screen
// and the pointer's range put back, the pointer at (returnX, returnY) and
// nameColor the drawing colour.
int16_t PickType(const CatalogueTable& catalogue, PointerState& pointer, int16_t returnX, int16_t returnY,
                 int16_t nameColor);

// Where the list shows entry index (1 on): its page (0 on) and the top-left
// corner of its name; a press on the name chooses it.
struct ListPlace {
  int16_t page;
  int32_t x, y;
};
ListPlace PlaceOfEntry(int16_t index);

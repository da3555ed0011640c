// How many editable things of a level the hover label can name.
#pragma once

#include <cstdint>

struct ThingReach {
  int32_t things = 0;
  // In the opening view: the lowest-numbered thing at each pixel of the screen.
  int32_t atOpening = 0;
  // Zoomed to scale 1 about each thing and stepped to with Tab.
  int32_t zoomed = 0;
};

// Adds the counts of the level that LevelLumps and thingCount name, from View().current
// as it opened; leaves View().current changed.
void CountReachableThings(ThingReach& reach);

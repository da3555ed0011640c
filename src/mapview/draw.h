// Drawing the level: the linedefs, then the crosses of the things.
#pragma once

#include <cstdint>

#include "mapview/map_view.h"
#include "wad/thing.h"
#include "wad/wad_file.h"

// A line's colour is its flags' low four bits; one that would be drawn in the
// background colour is drawn dark grey instead, so that no wall is lost.
int16_t LineColor(uint8_t flagsLow);
void DrawLevel(LevelFile& level, MapView& view);
// The colour of the crosses of selected things, in either view.
constexpr int16_t kSelectedColor = 9;  // light blue
// The crosses of the things shown in the skill view, all but those left out;
// the selected ones in their own colour. In the detail view a thing not
// selected whose picture view.pictures holds, at least 8 pixels wide at the
// view's scale, is drawn as that picture instead.
void DrawThings(LevelFile& level, const MapView& view, const ThingNumbers& leftOut = {},
                const ThingNumbers& selected = {});
// The whole picture again in the current view: a cleared frame, the level, the
// things but those left out; kept as the map layer.
void RedrawLevel(LevelFile& level, MapView& view, const ThingNumbers& leftOut, const ThingNumbers& selected = {});
// The pixel two steps from a mark's centre that shows the facing: the angle
// to the nearest multiple of 45 degrees, 0 east, 90 north (up on the screen).
ScreenPoint FacingPixel(ScreenPoint centre, int16_t angle);

// The frame as it stands becomes the map layer: call with the map drawn and no label shown.
void KeepMapLayer(MapView& view);
// The four pixels next to (x, y) (left, right, below, above), in the frame only.
void DrawCross(int32_t x, int32_t y, int16_t color);
// A cross drawn on the map, the four pixels next to (x, y) (left, right, below,
// above), in the frame and in the map layer: the one way to change a cross once
// the map is drawn, so that labels put back what is there.
void DrawMapCross(MapView& view, int32_t x, int32_t y, int16_t color);
// The rectangle (inclusive, clipped to the frame) as the map layer holds it:
// only the pixels that differ are set, through PutPixel.
void RestoreMapArea(const MapView& view, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

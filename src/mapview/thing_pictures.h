// The game's own pictures of the standard things, in the 16 colours: read once
// per game file, drawn on the map and in the type list's box.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "mapview/view.h"
#include "wad/sprites.h"
#include "wad/thing.h"

constexpr uint8_t kClearColour = 0xFF;
constexpr int kRotations = 8;
// Under this many pixels wide a thing is drawn as its cross.
constexpr int32_t kNarrowestPicture = 8;

struct ThingPicture {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;  // row by row, colours 0 to 15 or kClearColour
};
// The picture a thing shows at each rotation (the lump's digit less 1); -1: none.
struct ThingViews {
  int32_t picture[kRotations];
  bool mirrored[kRotations];
};
struct ThingPictures {
  std::vector<ThingPicture> pictures;  // each lump decoded once
  std::map<int32_t, ThingViews> types;
  size_t sizeBytes = 0;                // what the pictures and their tables take
  std::vector<std::string> faults;     // lumps that could not be decoded, with the reason
};

// Every sprite frame a standard type shows, each once.
std::vector<std::string> SpriteFramesWanted();
// The nearest of the 16 colours, by the distance of red, green and blue.
uint8_t NearestOfSixteen(uint8_t red, uint8_t green, uint8_t blue);
// The pictures of every standard type the lumps hold; a hostile or missing lump
// leaves its view out (the cross is drawn), and no palette leaves all out.
void BuildThingPictures(const SpriteLumps& lumps, ThingPictures& pictures);
// The rotation a thing facing angle (degrees, 0 east, 90 north) shows to a
// viewer south of it looking north, up the screen: 0 its front, 4 its back.
int RotationFacing(int32_t angle);
// The picture of the type at this angle, or nullptr.
const ThingPicture* PictureOf(const ThingPictures& pictures, int32_t type, int32_t angle, bool& mirrored);
// The thing as its picture, one picture pixel per map unit at the view's scale,
// centred on centre with that pixel left as it is, as a cross leaves its own.
// False, with nothing drawn, when the type has no picture or it would be
// narrower than kNarrowestPicture: the caller draws the cross.
bool DrawThingPicture(const ThingPictures& pictures, const Thing& thing, ScreenPoint centre, int16_t scale);
// The type's front picture shrunk to fit the box (inclusive corners), or made
// up to twice as large; a cross of crossColor in its middle when there is none.
void DrawPictureInBox(const ThingPictures& pictures, int32_t type, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int16_t crossColor);

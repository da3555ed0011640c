/*
 * Turns a game file's sprite lumps into 16-colour pictures and paints them on the map or in a box.
 * BuildThingPictures decodes a lump once and notes, for a type and rotation, an index into the
 * picture list and whether to mirror it, so types that share a lump share its pixels. Both drawing
 * functions look their picture up through PictureOf and take one source pixel for a screen pixel,
 * without blending.
 */
#include "mapview/thing_pictures.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <span>

#include "format/thing_table.h"
#include "platform/graph.h"
#include "platform/palette.h"

namespace {
// Gives 0 to 7 for '1' to '8' and -1 for the rest, '0' included: BuildThingPictures tests for that
// digit first.
int RotationOfLump(char digit) { return digit >= '1' && digit <= '8' ? digit - '1' : -1; }
}  // namespace

std::vector<std::string> SpriteFramesWanted() {
  std::set<std::string> frames;
  for (const ThingSize& row : std::span(kThingSizes, kThingSizeCount)) {
    if (*row.sprite != '\0') frames.insert(row.sprite);
  }
  return {frames.begin(), frames.end()};
}

uint8_t NearestOfSixteen(uint8_t red, uint8_t green, uint8_t blue) {
  uint8_t nearest = 0;
  int32_t best = INT32_MAX;
  for (uint8_t colour = 0; colour < 16; ++colour) {
    // Made signed before the subtraction so that a difference may be negative; the squares add up
    // to at most 3 x 255 x 255 = 195,075.
    const int32_t dr = red - static_cast<int32_t>(kPalette[colour] >> 16 & 0xFF);
    const int32_t dg = green - static_cast<int32_t>(kPalette[colour] >> 8 & 0xFF);
    const int32_t db = blue - static_cast<int32_t>(kPalette[colour] & 0xFF);
    const int32_t distance = dr * dr + dg * dg + db * db;
    if (distance < best) {
      best = distance;
      nearest = colour;
    }
  }
  return nearest;
}

void BuildThingPictures(const SpriteLumps& lumps, ThingPictures& pictures) {
  // Emptied before the palette test, so that a file without a palette does not keep the pictures
  // of the file before.
  pictures = ThingPictures{};
  if (!lumps.hasPalette) return;
  uint8_t sixteen[kPaletteColours];
  for (int i = 0; i < kPaletteColours; ++i) {
    sixteen[i] = NearestOfSixteen(lumps.palette[i][0], lumps.palette[i][1], lumps.palette[i][2]);
  }
  std::map<std::string, int32_t> decoded;  // lump name: picture, -1 when it would not decode
  auto pictureOfLump = [&](const std::string& name) -> int32_t {
    // A lump that failed is remembered as -1 as well, so its fault is listed once however many
    // types ask for it.
    if (const auto known = decoded.find(name); known != decoded.end()) return known->second;
    const std::vector<uint8_t>& bytes = lumps.lumps.at(name);
    DecodedPicture picture;
    int32_t index = -1;
    if (std::string fault = DecodePicture(bytes.data(), bytes.size(), picture); !fault.empty()) {
      pictures.faults.push_back(name + ": " + fault);
    } else {
      ThingPicture kept{picture.width, picture.height, std::vector<uint8_t>(picture.pixels.size())};
      std::transform(picture.pixels.begin(), picture.pixels.end(), kept.pixels.begin(), [&](int16_t p) {
        return p == kClearPixel ? kClearColour : sixteen[p];
      });
      pictures.sizeBytes += kept.pixels.size() + sizeof kept;
      index = static_cast<int32_t>(pictures.pictures.size());
      pictures.pictures.push_back(std::move(kept));
    }
    decoded[name] = index;
    return index;
  };
  for (const ThingSize& row : std::span(kThingSizes, kThingSizeCount)) {
    if (*row.sprite == '\0') continue;  // the teleport destination and the spawn spot
    const std::string frame = row.sprite;
    ThingViews views;
    std::fill(std::begin(views.picture), std::end(views.picture), -1);
    std::fill(std::begin(views.mirrored), std::end(views.mirrored), false);
    for (auto lump = lumps.lumps.lower_bound(frame); lump != lumps.lumps.end() && lump->first.starts_with(frame);
         ++lump) {
      const std::string& name = lump->first;
      if (name.size() < 6) continue;
      // A lump with digit 0 fills the eight rotations and ends the search. If it does not decode,
      // the loop goes on to the numbered lumps, which sort after it.
      if (name[5] == '0') {
        const int32_t picture = pictureOfLump(name);
        if (picture < 0) continue;
        for (int r = 0; r < kRotations; ++r) views.picture[r] = picture;
        break;
      }
      const int first = RotationOfLump(name[5]);
      if (first < 0) continue;
      const int32_t picture = pictureOfLump(name);
      if (picture < 0) continue;
      views.picture[first] = picture;
      // Cleared because an earlier lump may have set it: "TROOA2A8" sorts before "TROOA8" and
      // marks index 7 as mirrored, then the lump made for rotation 8 replaces it.
      views.mirrored[first] = false;
      // "TROOA2A8": rotation 8 is rotation 2 mirrored.
      if (name.size() == 8 && name[6] == frame[4] && RotationOfLump(name[7]) >= 0) {
        views.picture[RotationOfLump(name[7])] = picture;
        views.mirrored[RotationOfLump(name[7])] = true;
      }
    }
    // A rotation missing from the file shows another one rather than nothing.
    const auto shown =
        std::find_if(std::begin(views.picture), std::end(views.picture), [](int32_t p) { return p >= 0; });
    if (shown == std::end(views.picture)) continue;
    const auto at = static_cast<size_t>(shown - std::begin(views.picture));
    for (int r = 0; r < kRotations; ++r) {
      if (views.picture[r] < 0) {
        views.picture[r] = *shown;
        // The mirror flag goes with the borrowed picture. With lumps for digits 3 and 5 only, at
        // is 2, and the six empty rotations take the picture of digit 3.
        views.mirrored[r] = views.mirrored[at];
      }
    }
    pictures.types[row.type] = views;
    pictures.sizeBytes += sizeof(ThingViews) + sizeof(int32_t);
  }
}

// Angle 270 gives 2 x -180 + 405 = 45, rotation 0; angle 90 gives 405, rotation 4. A C++ remainder
// keeps the sign, hence the second % 720: angle 315 gives -45, brought to 675, rotation 7.
int RotationFacing(int32_t angle) {
  // The engine's choice, in half degrees: (viewer's bearing - facing + 202.5) / 45, the viewer's bearing 90.
  const int32_t halfDegrees = ((2 * (90 - angle) + 405) % 720 + 720) % 720;
  return halfDegrees / 90;
}

// The pointer leads into pictures.pictures, so it holds only until BuildThingPictures fills that
// structure again. mirrored is false whenever nullptr comes back.
const ThingPicture* PictureOf(const ThingPictures& pictures, int32_t type, int32_t angle, bool& mirrored) {
  mirrored = false;
  const auto views = pictures.types.find(type);
  if (views == pictures.types.end()) return nullptr;
  const int rotation = RotationFacing(angle);
  const int32_t picture = views->second.picture[rotation];
  if (picture < 0 || picture >= static_cast<int32_t>(pictures.pictures.size())) return nullptr;
  mirrored = views->second.mirrored[rotation];
  return &pictures.pictures[static_cast<size_t>(picture)];
}

bool DrawThingPicture(const ThingPictures& pictures, const Thing& thing, ScreenPoint centre, int16_t scale) {
  bool mirrored = false;
  const ThingPicture* picture = PictureOf(pictures, thing.type, thing.angle, mirrored);
  if (picture == nullptr || scale < 1) return false;
  const int32_t width = picture->width / scale, height = picture->height / scale;
  if (width < kNarrowestPicture || height < 1) return false;
  const int32_t left = centre.sx - width / 2, top = centre.sy - height / 2;
  // Only the part on the screen is walked: with left = 630 and a width of 20 on 640 columns, dx
  // runs from 0 to 9.
  const int32_t firstRow = std::max(0, -top), lastRow = std::min(height, kScreenHeight - top);
  const int32_t firstColumn = std::max(0, -left), lastColumn = std::min(width, kScreenWidth - left);
  for (int32_t dy = firstRow; dy < lastRow; ++dy) {
    // Takes the middle of the scale x scale block that one screen pixel covers: at scale 4, rows
    // 2, 6, 10 and so on.
    const int32_t sy = std::min(picture->height - 1, dy * scale + scale / 2);
    const uint8_t* row = picture->pixels.data() + static_cast<size_t>(sy) * static_cast<size_t>(picture->width);
    for (int32_t dx = firstColumn; dx < lastColumn; ++dx) {
      int32_t sx = std::min(picture->width - 1, dx * scale + scale / 2);
      if (mirrored) sx = picture->width - 1 - sx;
      const uint8_t colour = row[sx];
      const int32_t x = left + dx, y = top + dy;
      if (colour == kClearColour || (x == centre.sx && y == centre.sy)) continue;
      PutPixel(x, y, colour);
    }
  }
  return true;
}

void DrawPictureInBox(const ThingPictures& pictures, int32_t type, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      int16_t crossColor) {
  const int32_t boxWidth = x2 - x1 + 1, boxHeight = y2 - y1 + 1;
  bool mirrored = false;
  // The front, as a viewer south of the thing sees it when it faces south.
  const ThingPicture* picture = PictureOf(pictures, type, 270, mirrored);
  if (picture == nullptr || boxWidth < 1 || boxHeight < 1) {
    const int32_t cx = x1 + boxWidth / 2, cy = y1 + boxHeight / 2;
    PutPixel(cx - 1, cy, crossColor);
    PutPixel(cx + 1, cy, crossColor);
    PutPixel(cx, cy + 1, crossColor);
    PutPixel(cx, cy - 1, crossColor);
    return;
  }
  // Shown at numerator / denominator of its size: twice, whole, or shrunk to the box.
  int32_t numerator = 2, denominator = 1;
  if (picture->width * 2 > boxWidth || picture->height * 2 > boxHeight) numerator = 1;
  if (picture->width > boxWidth || picture->height > boxHeight) {
    // Compares the two ratios of box to picture by cross-multiplying, in 64 bits so that the
    // products cannot overflow. The smaller ratio is used, so both sides fit: 200 x 80 in a box of
    // 100 x 50 compares 8,000 with 10,000, takes 100 / 200 and comes out as 100 x 40.
    if (int64_t{boxWidth} * picture->height <= int64_t{boxHeight} * picture->width) {
      numerator = boxWidth;
      denominator = picture->width;
    } else {
      numerator = boxHeight;
      denominator = picture->height;
    }
  }
  // A long thin picture could shrink to nothing: 300 x 1 in a box 100 wide gives a height of 100 /
  // 300 = 0.
  const int32_t width = std::max(1, picture->width * numerator / denominator);
  const int32_t height = std::max(1, picture->height * numerator / denominator);
  const int32_t left = x1 + (boxWidth - width) / 2, top = y1 + (boxHeight - height) / 2;
  for (int32_t dy = 0; dy < height; ++dy) {
    const int32_t sy = std::min(picture->height - 1, dy * denominator / numerator);
    for (int32_t dx = 0; dx < width; ++dx) {
      int32_t sx = std::min(picture->width - 1, dx * denominator / numerator);
      if (mirrored) sx = picture->width - 1 - sx;
      const size_t at = static_cast<size_t>(sy) * static_cast<size_t>(picture->width) + static_cast<size_t>(sx);
      const uint8_t colour = picture->pixels[at];
      if (colour != kClearColour) PutPixel(left + dx, top + dy, colour);
    }
  }
}

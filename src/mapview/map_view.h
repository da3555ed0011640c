// The map view of a run: what the window shows of the level and how.
#pragma once

#include <cstdint>
#include <vector>

#include "mapview/skill_view.h"
#include "mapview/thing_pictures.h"
#include "mapview/vertex_pass.h"
#include "mapview/view.h"
#include "platform/graph.h"

// Screen points of every vertex the VERTEXES lump holds, in lump order, without
// allocation; 32 bits, since a zoomed-in view puts far vertices past 16 bits.
struct VertexTables {
  int32_t screenX[kMostVertices];
  int32_t screenY[kMostVertices];
  int32_t count;
};

// The rows of the labels over the map, one line of the font each.
constexpr int32_t kCarryLabelRow = 0;     // the thing carried
constexpr int32_t kHoverLabelRow = 10;    // the thing at the pointer, or a notice
constexpr int32_t kWarningLabelRow = 20;  // "no player 1 start"
constexpr int32_t kBottomLabelRow = kScreenHeight - 8;  // the detail view's position, scale and skill view

// The screen points of the things shown, kept for the hit test: each the pixel
// (row * width + column) above the record's index, sorted, in the view, the
// skill view and the lump version they were taken in.
struct ThingPoints {
  bool built = false;
  uint64_t version = 0;
  LevelView view{};
  SkillView skill = SkillView::Every;
  std::vector<uint64_t> byPixel;
};

struct MapView {
  LevelView current{};
  LevelView opening{};  // the view the level opened in; Home goes back to it
  SkillView skill = SkillView::Every;  // which things drawing and the hit test take
  VertexTables projected{};  // in current, as last drawn
  int16_t maxColor = 0;      // the graphics mode's, taken as the level is drawn
  // Marks coloured by kind with a pixel for the facing, and the bottom line.
  bool detail = false;
  // The game's pictures of the things, drawn in the detail view; none: crosses.
  const ThingPictures* pictures = nullptr;
  // The map as drawn, lines and marks, without the labels over it: what an
  // erased label puts back.
  uint8_t mapLayer[kScreenHeight][kScreenWidth]{};
  ThingPoints thingPoints;
};

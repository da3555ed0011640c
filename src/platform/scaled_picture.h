// Areas of the composed 640 x 480 picture copied into a window's pixels at a
// whole scale: what the window backend sends and the scripted backend keeps.
#pragma once

#include <cstdint>

#include "platform/graph.h"

struct ScaledTarget {
  uint8_t* pixels = nullptr;
  int pitch = 0;          // bytes from one row to the next
  int bytesPerPixel = 1;  // 1 to 4; a value is stored low byte first
  int width = 0, height = 0;    // in the target's pixels
  int originX = 0, originY = 0;  // where the picture's top left lands, maybe off the target
  int scale = 1;
  uint32_t colors[16] = {};  // the target's value of each palette index
};

struct TargetRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The part of the target that the area covers, clipped to the target.
TargetRect ScaledRect(const FrameArea& area, const ScaledTarget& target);
// Writes every pixel of the area as a scale x scale block of its colour,
// clipped to the target, and returns the rectangle written.
TargetRect ScaleArea(const uint8_t picture[kScreenHeight][kScreenWidth], const FrameArea& area,
                     const ScaledTarget& target);

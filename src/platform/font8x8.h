// The built-in 8 x 8 font.
#pragma once

#include <cstdint>

// Each character's cell, in pixels: text is laid out in steps of kFontWidth.
constexpr int kFontWidth = 8;
constexpr int kFontHeight = 8;

// Row 0 to 7 of the character's glyph, bit 7 the leftmost pixel; 0 for
// characters without a glyph.
uint8_t GlyphRow(unsigned char character, int row);

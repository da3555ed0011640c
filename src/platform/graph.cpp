/*
 * Draws lines, bars, text and bitmaps into Frame, one byte per pixel, and notes which parts of it
 * changed. Drawing clips to the frame and marks what it touches through MarkAreaChanged, which
 * keeps a short list of areas. A presenter reads that list with PendingChanges and empties it with
 * ClearScreenChanges. InitGraph opens the window through the backend and sets the starting
 * colours, and CloseGraph closes it. Drawing itself never checks for a window, since it works on
 * memory alone.
 */
#include "platform/graph.h"

#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/font8x8.h"
#include "platform/process.h"

// Indexed row first. The drawing calls here store only 0 to 15, and GetImage relies on that when
// it packs two pixels into a byte.
uint8_t Frame[kScreenHeight][kScreenWidth];

namespace {
constexpr int16_t kInvalidDriver = -4;
constexpr int16_t kEmptyFill = 0;
constexpr int kImageHeaderBytes = 6;

const uint8_t builtInDriver = 0;
bool graphicsActive = false;
std::string windowTitle;
uint8_t drawColor = 0;
int16_t fillPattern = 0;
uint8_t fillColor = 0;

// Exact products of two lengths of up to 33 bits.
__extension__ typedef __int128 Wide;

void Plot(int64_t x, int64_t y, uint8_t color) {
  if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) Frame[y][x] = color;
}

Wide FloorDivide(Wide a, Wide b) {
  // C++ division truncates toward zero, so a negative inexact quotient is lowered by one: -7 / 2
  // gives -3 with remainder -1, and the result is -4.
  Wide q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Steps i = 0 .. length along the major axis; the minor axis moves by
// floor((2 i minorLength + length) / (2 length)), as the classic integer
// stepping does. Only the steps that land inside the frame are visited:
// a zoomed-in view holds many lines that cross the screen's columns or rows
// far above, below or beside it.
void Trace(int64_t major0, int64_t minor0, int64_t majorStep, int64_t minorStep, int64_t length,
           int64_t minorLength, bool xMajor) {
  int64_t majorLimit = xMajor ? kScreenWidth : kScreenHeight;
  int64_t minorLimit = xMajor ? kScreenHeight : kScreenWidth;
  // The range of steps whose major coordinate is on the screen: a line starting at -50 and going
  // up enters at step 50.
  int64_t first = majorStep > 0 ? -major0 : major0 - (majorLimit - 1);
  int64_t last = majorStep > 0 ? majorLimit - 1 - major0 : major0;
  first = std::max<int64_t>(first, 0);
  last = std::min(last, length);
  // A single point has length 0, so first is 0 whenever it gets past here, and the divisions by 2
  // * length below are not reached.
  if (first > last) return;
  const int64_t minorEnd = minor0 + minorStep * minorLength;
  const bool endsInside = minor0 >= 0 && minor0 < minorLimit && minorEnd >= 0 && minorEnd < minorLimit;
  if (!endsInside && minorLength > 0) {
    // The offsets that keep the minor axis on the screen, and the steps that have them.
    const int64_t low = minorStep > 0 ? -minor0 : minor0 - (minorLimit - 1);
    const int64_t high = minorStep > 0 ? minorLimit - 1 - minor0 : minor0;
    const Wide twice = Wide(2) * minorLength;
    // The first step whose offset reaches low, rounded up by negating around FloorDivide. Line(0,
    // -100, 400, 100) has length 400, minorLength 200 and low 100: (80000 - 400) / 400 = 199. Step
    // 199 has offset 80000 / 800 = 100, which is row 0, while step 198 still has 99.
    const Wide lowStep = -FloorDivide(-(Wide(2) * length * low - length), twice);
    // The last step whose offset is still at most high: its numerator must stay below 2 * length *
    // (high + 1), hence the - 1.
    const Wide highStep = FloorDivide(Wide(2) * length * (Wide(high) + 1) - 1 - length, twice);
    // Compared with last before the cast, so a step too large for the range becomes an empty range
    // instead of a narrowed number.
    if (lowStep > first) first = lowStep > last ? last + 1 : static_cast<int64_t>(lowStep);
    if (highStep < last) last = highStep < first ? first - 1 : static_cast<int64_t>(highStep);
    if (first > last) return;
  } else if (!endsInside) {
    return;  // a line along the major axis, beside the screen
  }
  // Quotient and remainder of the stepping formula at step first. At step 0 they are 0 and length;
  // a later start has to compute them, or the clipped line would take other pixels than the whole
  // one.
  int64_t offset = 0;
  int64_t remainder = length;
  if (first > 0) {
    const Wide numerator = Wide(2) * first * minorLength + length;
    if (numerator <= INT64_MAX) {  // a 64-bit division costs a fraction of a 128-bit one
      offset = static_cast<int64_t>(numerator) / (2 * length);
      remainder = static_cast<int64_t>(numerator) % (2 * length);
    } else {
      offset = static_cast<int64_t>(numerator / (2 * length));
      remainder = static_cast<int64_t>(numerator % (2 * length));
    }
  }
  for (int64_t i = first; i <= last; ++i) {
    int64_t major = major0 + majorStep * i;
    int64_t minor = minor0 + minorStep * offset;
    if (minor >= 0 && minor < minorLimit) {
      if (xMajor) {
        Frame[minor][major] = drawColor;
      } else {
        Frame[major][minor] = drawColor;
      }
    }
    // Since minorLength is at most length, one subtraction per step is enough. With length 4 and
    // minorLength 2 the remainder runs 4, 0, 4, 0, 4 and the offset 0, 1, 1, 2, 2.
    remainder += 2 * minorLength;
    if (remainder >= 2 * length) {
      remainder -= 2 * length;
      ++offset;
    }
  }
}

struct Box {
  int64_t left, top, right, bottom;
};

Box Normalised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Four bytes for each started group of eight pixels: width 10 gives 17 / 8 = 2 groups, so 8 bytes
// although its pixels fill only 5.
int64_t RowBytes(int64_t width) { return (width + 7) / 8 * 4; }

// The size must fit the 16 bits that ImageSize returns; 0 stands for a box too large. A 100 x 100
// box takes 6 + 52 * 100 = 5206 bytes.
int64_t ImageBytes(const Box& box) {
  int64_t width = box.right - box.left + 1;
  int64_t height = box.bottom - box.top + 1;
  if (width > 0xFFFF || height > 0xFFFF) return 0;
  int64_t bytes = kImageHeaderBytes + RowBytes(width) * height;
  return bytes > 0xFFFF ? 0 : bytes;
}

void LeaveGraphicsForError() { CloseGraph(); }

ScreenChanges changes{true};

// Edges are inclusive, so neighbours without a gap count as touching: columns 0 to 9 touch 10 to
// 19 but not 11 to 19. Areas that meet only at a corner count too.
bool Touching(const FrameArea& a, const FrameArea& b) {
  return a.left <= b.right + 1 && b.left <= a.right + 1 && a.top <= b.bottom + 1 && b.top <= a.bottom + 1;
}

FrameArea Union(const FrameArea& a, const FrameArea& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int64_t Size(const FrameArea& a) { return int64_t{a.right - a.left + 1} * (a.bottom - a.top + 1); }

// The last area moves into the freed slot, so the order of the list is not kept and an index is
// stale after this.
void TakeOut(int index) { changes.areas[index] = changes.areas[--changes.count]; }

// Keeps the list free of areas that touch each other. A merged area is larger and may now touch
// others, so the search starts again after each merge; every round takes one area out, so the loop
// ends.
void AddArea(FrameArea area) {
  for (;;) {
    int touching = -1;
    for (int i = 0; i < changes.count && touching < 0; ++i) {
      if (Touching(area, changes.areas[i])) touching = i;
    }
    if (touching < 0 && changes.count < kMaxChangedAreas) break;
    if (touching < 0) {
      // Full: the area joins the one it grows least.
      int64_t leastGrowth = INT64_MAX;
      for (int i = 0; i < changes.count; ++i) {
        // Growth is what the union adds to the stored area. Two 10 x 10 areas side by side with a
        // gap of 10 columns make 30 x 10, so the growth is 300 - 100 = 200.
        int64_t growth = Size(Union(area, changes.areas[i])) - Size(changes.areas[i]);
        if (growth < leastGrowth) {
          leastGrowth = growth;
          touching = i;
        }
      }
    }
    area = Union(area, changes.areas[touching]);
    TakeOut(touching);
  }
  changes.areas[changes.count++] = area;
}

void MarkBox(const Box& box) { MarkAreaChanged(box.left, box.top, box.right, box.bottom); }
}  // namespace

// Corners may come in any order and lie off the frame. Clipping comes before the casts, so the
// coordinates fit 16 bits, and nothing is listed once the whole window is marked.
void MarkAreaChanged(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  int64_t left = std::max<int64_t>(std::min(x1, x2), 0);
  int64_t top = std::max<int64_t>(std::min(y1, y2), 0);
  int64_t right = std::min<int64_t>(std::max(x1, x2), kScreenWidth - 1);
  int64_t bottom = std::min<int64_t>(std::max(y1, y2), kScreenHeight - 1);
  if (left > right || top > bottom || changes.wholeWindow) return;
  AddArea({static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
           static_cast<int16_t>(bottom)});
}

void MarkPointerChanged(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  // Set before the clipping, so it stands even when the area adds nothing to the list.
  changes.pointerChanged = true;
  MarkAreaChanged(x1, y1, x2, y2);
}

// The whole window covers every area, so the list is dropped and stays empty until the marks are
// cleared.
void MarkScreenChanged() {
  changes.wholeWindow = true;
  changes.count = 0;
}

bool ScreenChanged() { return changes.wholeWindow || changes.count > 0; }
const ScreenChanges& PendingChanges() { return changes; }
void ClearScreenChanges() { changes = ScreenChanges{}; }

const void* EgaVgaDriverProc() { return &builtInDriver; }

// The driver is known by its address; the byte stored there is never read.
int16_t RegisterBGIdriver(const void* driver) { return driver == &builtInDriver ? VGA : kInvalidDriver; }

void InitGraph(int16_t& graphDriver, int16_t& graphMode, const std::string&) {
  // A second call while the window is open changes nothing, not even graphDriver and graphMode.
  if (graphicsActive) return;
  std::string failure;
  if (!CurrentBackend().openWindow(windowTitle, failure)) {
    ConsoleWriteLine("Cannot open the graphics window: " + failure);
    EndProgram(kExitNoWindow);
  }
  // Set only once the window is open, so CloseGraph has nothing to close after a failed start.
  graphicsActive = true;
  graphDriver = VGA;
  graphMode = VGAHi;
  std::memset(Frame, 0, sizeof Frame);
  drawColor = 15;
  fillPattern = SolidFill;
  fillColor = 15;
  MarkScreenChanged();
  // A run time error report must reach the terminal, not a window left open.
  SetRunErrorHook(LeaveGraphicsForError);
}

bool GraphicsAvailable(std::string& failure) { return CurrentBackend().displayAvailable(failure); }

void CloseGraph() {
  if (!graphicsActive) return;
  // Cleared before the window closes, so a call that comes in meanwhile, as from the run error
  // hook, returns at once.
  graphicsActive = false;
  CurrentBackend().closeWindow();
}

bool GraphicsActive() { return graphicsActive; }
void SetGraphTitle(const std::string& title) {
  // Kept even without a window, because InitGraph opens the next one with it.
  windowTitle = title;
  if (graphicsActive) CurrentBackend().setTitle(windowTitle);
}

void DiscardWindowInput() {
  if (graphicsActive) CurrentBackend().discardInput();
}

void TakeWindowFocus() {
  if (graphicsActive) CurrentBackend().takeFocus();
}

void ClearDevice() {
  // The frame, not the window: the present sends only what the redraw changed.
  MarkAreaChanged(0, 0, kScreenWidth - 1, kScreenHeight - 1);
  std::memset(Frame, 0, sizeof Frame);
}

int16_t GetMaxColor() { return 15; }
int16_t GetMaxX() { return kScreenWidth - 1; }
int16_t GetMaxY() { return kScreenHeight - 1; }
// Only the low four bits count: 17 draws as 1.
void SetColor(int16_t color) { drawColor = static_cast<uint8_t>(color & 0x0F); }
int16_t GetColor() { return drawColor; }

void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  MarkBox(Normalised(x1, y1, x2, y2));
  // Widened before subtracting, as the distance between two 32-bit coordinates can need 33 bits.
  int64_t dx = std::abs(int64_t{x2} - x1);
  int64_t dy = std::abs(int64_t{y2} - y1);
  int64_t stepX = x2 >= x1 ? 1 : -1;
  int64_t stepY = y2 >= y1 ? 1 : -1;
  // The longer axis leads, which Trace needs for its single carry per step. Direction matters at
  // exact halves: Line(0, 0, 2, 1) passes through (1, 1), but Line(2, 1, 0, 0) through (1, 0).
  if (dx >= dy) {
    Trace(x1, y1, stepX, stepY, dx, dy, true);
  } else {
    Trace(y1, x1, stepY, stepX, dy, dx, false);
  }
}

void PutPixel(int32_t x, int32_t y, int16_t color) {
  MarkAreaChanged(x, y, x, y);
  Plot(x, y, static_cast<uint8_t>(color & 0x0F));
}

uint8_t GetPixel(int32_t x, int32_t y) {
  if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight) return 0;
  return Frame[y][x];
}

void OutTextXY(int32_t x, int32_t y, std::string_view text) {
  const int64_t bottom = int64_t{y} + kFontHeight - 1;
  // Empty text would end one pixel left of x, and MarkAreaChanged, which sorts its corners, would
  // mark that strip.
  if (!text.empty()) MarkAreaChanged(x, y, x + kFontWidth * static_cast<int64_t>(text.size()) - 1, bottom);
  if (bottom < 0 || y >= kScreenHeight) return;
  for (size_t k = 0; k < text.size(); ++k) {
    int64_t left = x + kFontWidth * static_cast<int64_t>(k);
    if (left >= kScreenWidth) break;
    // A character at -8 ends at -1 and is skipped; one at -3 still shows its last five columns,
    // and Plot drops the rest.
    if (left + kFontWidth - 1 < 0) continue;
    for (int row = 0; row < kFontHeight; ++row) {
      uint8_t bits = GlyphRow(static_cast<unsigned char>(text[k]), row);
      for (int column = 0; column < kFontWidth; ++column) {
        // Only set bits are drawn, so the background shows through the text.
        if (bits & (0x80 >> column)) Plot(left + column, int64_t{y} + row, drawColor);
      }
    }
  }
}

void SetFillStyle(int16_t pattern, int16_t color) {
  fillPattern = pattern;
  fillColor = static_cast<uint8_t>(color & 0x0F);
}

void Bar(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Box box = Normalised(x1, y1, x2, y2);
  MarkBox(box);
  // Every pattern but the empty one fills solid; the empty one paints colour 0.
  uint8_t color = fillPattern == kEmptyFill ? 0 : fillColor;
  int64_t left = std::max<int64_t>(box.left, 0);
  int64_t right = std::min<int64_t>(box.right, kScreenWidth - 1);
  for (int64_t y = std::max<int64_t>(box.top, 0); y <= std::min<int64_t>(box.bottom, kScreenHeight - 1); ++y) {
    for (int64_t x = left; x <= right; ++x) Frame[y][x] = color;
  }
}

// When all four edges are on the screen their marks meet at the corners, so they merge into one
// area covering the inside too.
void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  Line(x1, y1, x2, y1);
  Line(x2, y1, x2, y2);
  Line(x2, y2, x1, y2);
  Line(x1, y2, x1, y1);
}

// A bitmap: width and height (16 bits each, low byte first), two bytes unused,
// then each row in the planar display's size, two pixels to a byte, high nibble first.
uint16_t ImageSize(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return static_cast<uint16_t>(ImageBytes(Normalised(x1, y1, x2, y2)));
}

// The bitmap must have room for ImageSize bytes. It is left untouched when the box is too large,
// and pixels off the frame are stored as 0.
void GetImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, void* bitmap) {
  Box box = Normalised(x1, y1, x2, y2);
  int64_t bytes = ImageBytes(box);
  if (bytes == 0 || bitmap == nullptr) return;
  auto* out = static_cast<uint8_t*>(bitmap);
  // Needed because the pixels are OR-ed in by halves: 5 followed by 12 becomes 0x50, then 0x5C.
  std::memset(out, 0, static_cast<size_t>(bytes));
  int64_t width = box.right - box.left + 1;
  int64_t height = box.bottom - box.top + 1;
  out[0] = static_cast<uint8_t>(width & 0xFF);
  out[1] = static_cast<uint8_t>(width >> 8);
  out[2] = static_cast<uint8_t>(height & 0xFF);
  out[3] = static_cast<uint8_t>(height >> 8);
  for (int64_t row = 0; row < height; ++row) {
    uint8_t* line = out + kImageHeaderBytes + row * RowBytes(width);
    for (int64_t column = 0; column < width; ++column) {
      uint8_t pixel = GetPixel(static_cast<int32_t>(box.left + column), static_cast<int32_t>(box.top + row));
      line[column / 2] |= static_cast<uint8_t>(column % 2 == 0 ? pixel << 4 : pixel);
    }
  }
}

// Pixels replace what is there, 0 included, whatever the last argument holds. The size comes from
// the bitmap's own header.
void PutImage(int32_t x, int32_t y, const void* bitmap, int16_t) {
  if (bitmap == nullptr) return;
  const auto* in = static_cast<const uint8_t*>(bitmap);
  int64_t width = in[0] | (in[1] << 8);
  int64_t height = in[2] | (in[3] << 8);
  if (width > 0 && height > 0) MarkAreaChanged(x, y, x + width - 1, y + height - 1);
  // The ranges are clipped first, so target points into a real row. Columns still count from the
  // bitmap's left edge: at x = -3 drawing starts with column 3, the low half of byte 1.
  int64_t firstColumn = std::max<int64_t>(0, -int64_t{x});
  int64_t lastColumn = std::min<int64_t>(width - 1, kScreenWidth - 1 - int64_t{x});
  int64_t firstRow = std::max<int64_t>(0, -int64_t{y});
  int64_t lastRow = std::min<int64_t>(height - 1, kScreenHeight - 1 - int64_t{y});
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    const uint8_t* line = in + kImageHeaderBytes + row * RowBytes(width);
    uint8_t* target = &Frame[y + row][0];
    for (int64_t column = firstColumn; column <= lastColumn; ++column) {
      uint8_t pixel = column % 2 == 0 ? line[column / 2] >> 4 : line[column / 2] & 0x0F;
      target[x + column] = pixel;
    }
  }
}

// Colours and pattern stay 0 until InitGraph sets its own.
void ResetGraphics() {
  CloseGraph();
  std::memset(Frame, 0, sizeof Frame);
  windowTitle.clear();
  drawColor = 0;
  fillPattern = 0;
  fillColor = 0;
  changes = ScreenChanges{true};
}

/*
 * Decides when a present is due and carries it out. A backend asks PresentDue or
 * MicrosecondsUntilPresent, calls PresentChanges, and then NotePresented, which alone clears the
 * record of changes; PresentChanges leaves it standing. Each area goes from the frame through the
 * composed picture into the shown one, and is scaled from there into the target. The shown picture
 * must therefore match what was last written, as large areas are compared with it.
 */
#include "platform/present_pacing.h"

#include <algorithm>
#include <cstring>

namespace {
// Rounded up to 16667 microseconds.
constexpr uint64_t kFrameUs = 1000000 / 60 + 1;
// Areas at least this large are compared with the picture shown, in tiles of
// kTileWidth x kTileHeight; smaller ones cost less to send than to compare.
constexpr int kComparedAreaPixels = 64 * 64;
constexpr int kTileWidth = 32;
constexpr int kTileHeight = 16;

bool programWaits = false;
bool presentedOnce = false;
uint64_t lastPresentUs = 0;

using HandOver = void (*)(const TargetRect& rect);

// Copies the area into the shown picture first, because ScaleArea reads from there. The copy is
// made even when the area scales to an empty rectangle, which is neither recorded nor handed over.
void Write(PresentedPicture& picture, const ScaledTarget& target, const FrameArea& area, HandOver handOver) {
  const int width = area.right - area.left + 1;
  for (int y = area.top; y <= area.bottom; ++y) {
    std::memcpy(&picture.shown[y][area.left], &picture.composed[y][area.left], static_cast<size_t>(width));
  }
  TargetRect rect = ScaleArea(picture.shown, area, target);
  if (rect.width == 0) return;
  picture.written.push_back(rect);
  if (handOver != nullptr) handOver(rect);
}

bool TileDiffers(const PresentedPicture& picture, int left, int right, int top, int bottom) {
  for (int y = top; y <= bottom; ++y) {
    if (std::memcmp(&picture.shown[y][left], &picture.composed[y][left], static_cast<size_t>(right - left + 1)) != 0) {
      return true;
    }
  }
  return false;
}

// Each band of tile rows: every run of neighbouring tiles that changed, as one area.
void WriteDifferences(PresentedPicture& picture, const ScaledTarget& target, const FrameArea& area,
                      HandOver handOver) {
  // Tiles are counted from the area's own corner, so the last row and column may be smaller. If
  // the tiles at 0 and 32 differ and the one at 64 does not, a single area from 0 to 63 is
  // written.
  for (int top = area.top; top <= area.bottom; top += kTileHeight) {
    const int bottom = std::min<int>(area.bottom, top + kTileHeight - 1);
    int runLeft = -1;
    int runRight = -1;
    for (int left = area.left; left <= area.right; left += kTileWidth) {
      const int right = std::min<int>(area.right, left + kTileWidth - 1);
      if (TileDiffers(picture, left, right, top, bottom)) {
        if (runLeft < 0) runLeft = left;
        runRight = right;
        continue;
      }
      if (runLeft >= 0) {
        Write(picture, target, FrameArea{static_cast<int16_t>(runLeft), static_cast<int16_t>(top),
                                          static_cast<int16_t>(runRight), static_cast<int16_t>(bottom)},
              handOver);
      }
      runLeft = -1;
    }
    // A run that reaches the right edge has no unchanged tile after it to end it, so it is written
    // here.
    if (runLeft >= 0) {
      Write(picture, target, FrameArea{static_cast<int16_t>(runLeft), static_cast<int16_t>(top),
                                        static_cast<int16_t>(runRight), static_cast<int16_t>(bottom)},
            handOver);
    }
  }
}
}  // namespace

void NoteProgramWaits() { programWaits = true; }

uint64_t MicrosecondsUntilPresent(uint64_t nowUs) {
  if (!programWaits || !ScreenChanged()) return UINT64_MAX;
  // With the last present at 1000 and the clock at 5000, an ordinary change has 12667 microseconds
  // left; a pointer change or the first present has none.
  if (!presentedOnce || PendingChanges().pointerChanged || nowUs >= lastPresentUs + kFrameUs) return 0;
  return lastPresentUs + kFrameUs - nowUs;
}

bool PresentDue(uint64_t nowUs) { return MicrosecondsUntilPresent(nowUs) == 0; }

void NotePresented(uint64_t nowUs) {
  ClearScreenChanges();
  presentedOnce = true;
  lastPresentUs = nowUs;
}

void ResetPresentPacing() {
  // Marks everything, yet nothing falls due until NoteProgramWaits is called again.
  MarkScreenChanged();
  programWaits = false;
  presentedOnce = false;
  lastPresentUs = 0;
}

void PresentChanges(const MouseDriverState& driver, PresentedPicture& picture, const ScaledTarget& target,
                    void (*written)(const TargetRect& rect)) {
  picture.written.clear();
  const ScreenChanges& changes = PendingChanges();
  // A change of the whole window replaces the recorded areas with one pass over the full frame.
  const int areas = changes.wholeWindow ? 1 : changes.count;
  for (int i = 0; i < areas; ++i) {
    const FrameArea& area = changes.wholeWindow ? kWholeFrame : changes.areas[i];
    ComposePictureArea(driver, Frame, area, picture.composed);
    const int pixels = (area.right - area.left + 1) * (area.bottom - area.top + 1);
    // After a whole-window change even equal pixels must be written, since the window may have
    // lost them. Otherwise 64 x 63 pixels are written outright, while 64 x 64 are compared tile by
    // tile.
    if (changes.wholeWindow || pixels < kComparedAreaPixels) {
      Write(picture, target, area, written);
    } else {
      WriteDifferences(picture, target, area, written);
    }
  }
}

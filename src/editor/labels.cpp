/*
 * Builds the text of the label rows and keeps it intact over the map. Erasing needs the text that
 * was drawn, since its length gives the width to restore, so ReplaceLabel erases before it stores
 * the new text. Drawing that may cover a row is followed by ShowLabelsOver, which reads the
 * current texts from the session.
 */
#include "editor/labels.h"

#include <utility>

#include "mapview/draw.h"
#include "platform/font8x8.h"
#include "platform/graph.h"
#include "pointer/mouse.h"
#include "wad/records.h"
#include "wad/thing_flags.h"

const std::string kNoPlayerStart = "no player 1 start";

std::string ThingLabel(const std::string& name, int32_t angle, int32_t flags) {
  std::string label = name + " " + std::to_string(angle) + " ";
  const std::pair<int32_t, char> skills[] = {{kSkillsEasy, '1'}, {kSkillMedium, '2'}, {kSkillsHard, '3'}};
  // An unchanged length after the loop means no skill bit was set, which gives "-".
  const size_t before = label.size();
  for (const auto& [bit, digit] : skills) {
    if (flags & bit) label += digit;
  }
  if (label.size() == before) label += '-';
  if (flags & kAmbush) label += " A";
  if (flags & kMultiplayerOnly) label += " M";
  if (flags & kNotDeathmatch) label += " noDM";
  if (flags & kNotCoop) label += " noCoop";
  if (flags & kFriendly) label += " friend";
  return label;
}

std::string CountOfThings(int64_t count) { return std::to_string(count) + (count == 1 ? " thing" : " things"); }

void ShowLabel(EditorRun& run, int32_t y, const std::string& label) {
  SetColor(run.view.maxColor);
  OutTextXY(0, y, label);
}

void EraseLabel(EditorRun& run, int32_t y, const std::string& label) {
  // Set before the empty test, so the colour is black afterwards even when there was nothing to
  // erase.
  SetColor(Black);
  if (label.empty()) return;
  RestoreMapArea(run.view, 0, y, kFontWidth * static_cast<int32_t>(label.size()) - 1, y + kFontHeight - 1);
}

void ReplaceLabel(EditorRun& run, int32_t y, std::string& label, const std::string& text) {
  EraseLabel(run, y, label);
  label = text;
  ShowLabel(run, y, label);
}

void ShowLabelsOver(EditorRun& run, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  EditSession& session = run.session;
  // ShowLabel changes the drawing colour, so the caller's is kept here and put back at the end.
  const int16_t color = GetColor();
  const std::pair<int32_t, const std::string*> labels[] = {
      {kCarryLabelRow, &session.carry.label},
      {kHoverLabelRow, &session.hover.label},
      {kWarningLabelRow, session.pass.playerStartMissing ? &kNoPlayerStart : nullptr},
      {kBottomLabelRow, &session.bottomLabel},
  };
  for (const auto& [row, text] : labels) {
    if (text == nullptr || text->empty()) continue;
    const int32_t right = kFontWidth * static_cast<int32_t>(text->size()) - 1;
    // Edges are inclusive: with 8-pixel characters a 5-character label ends at x 39, so an area
    // starting at 40 misses it.
    if (x2 < 0 || x1 > right || y2 < row || y1 > row + kFontHeight - 1) continue;
    ShowLabel(run, row, *text);
  }
  SetColor(color);
}

void DrawCrossAtPointer(EditorRun& run, int16_t color) {
  const PassState& pass = run.session.pass;
  MouseHide(run.pointer);
  DrawMapCross(run.view, pass.pointerX, pass.pointerY, color);
  // The cross may have overwritten part of a label, so rows within one pixel of its centre are
  // drawn again while the pointer is still hidden.
  ShowLabelsOver(run, pass.pointerX - 1, pass.pointerY - 1, pass.pointerX + 1, pass.pointerY + 1);
  MouseShow(run.pointer);
}

/*
 * Lays the key table out as text and shows it in a centred panel. HelpLines pads the names to a
 * column, and ShowHelpPanel measures the finished lines, then splits them at that column to draw
 * two colours. ShowPanel runs the drawing callback and does the waiting.
 */
#include "editor/help_panel.h"

#include <algorithm>
#include <vector>

#include "editor/keys.h"
#include "editor/panel.h"
#include "platform/font8x8.h"
#include "platform/graph.h"

namespace {
constexpr int kNameColumns = 14;  // characters kept for a key's name
constexpr int16_t kNameColor = 11;
constexpr int32_t kMargin = kPanelMargin;
const char* const kTitle = "Keys and buttons - any key or click closes this list";

}  // namespace

std::vector<std::string> HelpLines() {
  std::vector<std::string> lines;
  for (const Binding& binding : kBindings) {
    std::string line = binding.name;
    // At least one space always follows the name: "u" is padded to 14 characters, but "Shift+left
    // button", 17 long, becomes 18 and its meaning starts further right.
    line.resize(std::max<size_t>(line.size() + 1, kNameColumns), ' ');
    lines.push_back(line + binding.meaning);
  }
  return lines;
}

void ShowHelpPanel(PointerState& pointer) {
  const std::vector<std::string> lines = HelpLines();
  const int32_t rows = static_cast<int32_t>(lines.size()) + 2;  // the title and a gap
  // Rows 10 pixels apart while they fit, closer when the table has grown.
  const int32_t rowStep = std::max<int32_t>(kFontHeight + 1, std::min<int32_t>(10, (kScreenHeight - 2 * kMargin) / rows));
  // The title counts too, so the box is never narrower than its heading.
  size_t longest = std::string(kTitle).size();
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int32_t width = kFontWidth * static_cast<int32_t>(longest) + 2 * kMargin;
  const int32_t height = rowStep * rows + 2 * kMargin;
  ShowPanel(pointer, CentredPanel(width, height), kTitle, [&](const PanelBox& box) {
    for (size_t i = 0; i < lines.size(); ++i) {
      const int32_t y = box.top + kMargin + rowStep * static_cast<int32_t>(i + 2);
      SetColor(kNameColor);
      OutTextXY(box.left + kMargin, y, lines[i].substr(0, kNameColumns));
      SetColor(kPanelTextColor);
      if (lines[i].size() > kNameColumns) OutTextXY(box.left + kMargin + kFontWidth * kNameColumns, y, lines[i].substr(kNameColumns));
    }
  });
}

/*
 * Turns the result of a level check into rows of fixed-width text and shows them in a panel over
 * the map. CheckPanelLines builds the strings without drawing anything; ShowCheckPanel sizes the
 * box to them, cuts what does not fit and gives ShowPanel the function that draws the rows. Both
 * use kColumns, so the width at which the type list wraps is also the width at which rows are cut.
 */
#include "editor/check_panel.h"

#include <algorithm>
#include <cstdio>

#include "editor/panel.h"
#include "platform/font8x8.h"
#include "platform/graph.h"

namespace {
constexpr int32_t kMargin = kPanelMargin;
constexpr int32_t kRowStep = 10;
constexpr int32_t kColumns = (kScreenWidth - 2 * kMargin) / kFontWidth;

std::string CountRow(const char* what, int group, const int32_t (&counts)[kModeCount]) {
  char row[80];
  // The label part is 8 + 7 + 4 = 19 characters wide, matching the %-19s of the header, and the
  // number widths match too. Change one format and the other must follow.
  std::snprintf(row, sizeof row, "%-8s skill %-4s %8d %8d %11d", what, SkillGroupName(group), counts[0], counts[1], counts[2]);
  return row;
}
}  // namespace

std::vector<std::string> CheckPanelLines(const LevelCheck& check, const TypeNamer& name) {
  char header[80];
  std::snprintf(header, sizeof header, "%-19s %8s %8s %11s", "", "single", "co-op", "deathmatch");
  std::vector<std::string> lines = {header};
  for (int group = 0; group < kSkillGroups; ++group) lines.push_back(CountRow("monsters", group, check.counts.monsters[group]));
  for (int group = 0; group < kSkillGroups; ++group) lines.push_back(CountRow("items", group, check.counts.items[group]));
  lines.push_back("");
  lines.push_back(std::to_string(ProblemsOf(check, Severity::Error)) + " errors, " +
                  std::to_string(ProblemsOf(check, Severity::Warning)) + " warnings, " +
                  std::to_string(ProblemsOf(check, Severity::Note)) + " notes");
  // Problems of things are summed up as one row per rule, in the order of the enum, and rules
  // without any are left out.
  for (int r = 0; r < kCheckRules; ++r) {
    const auto rule = static_cast<CheckRule>(r);
    const auto count = std::count_if(check.problems.begin(), check.problems.end(),
                                     [&](const CheckProblem& p) { return p.rule == rule && p.ofThing; });
    if (count > 0) {
      lines.push_back("  " + std::to_string(count) + " " + RuleWords(rule) + " (" + SeverityWord(SeverityOf(rule)) + ")");
    }
  }
  for (const CheckProblem& p : check.problems) {
    // Problems of the level itself belong to no thing that n could go to, so each gets its own row
    // with its detail.
    if (p.ofThing) continue;
    std::string line = std::string("  ") + SeverityWord(p.severity) + ": " + RuleWords(p.rule);
    if (!p.detail.empty()) line += ": " + p.detail;
    lines.push_back(line);
  }
  lines.push_back("");
  std::string types;
  for (const auto& [type, count] : check.counts.types) {
    std::string entry = name(type) + " " + std::to_string(count);
    // The 2 is for the ", " between entries: 60 characters plus an entry of 12 need 74. An entry
    // is never split, and the test for empty keeps a very long first one from pushing out a blank
    // row.
    if (!types.empty() && types.size() + 2 + entry.size() > static_cast<size_t>(kColumns)) {
      lines.push_back(types + ",");
      types.clear();
    }
    types += (types.empty() ? "" : ", ") + entry;
  }
  if (!types.empty()) lines.push_back(types);
  return lines;
}

void ShowCheckPanel(PointerState& pointer, const std::string& title, const std::vector<std::string>& lines) {
  // Two rows are set aside above the lines, which is why the height counts shown + 2 and the first
  // line is drawn 20 pixels below the margin. Lines past the last row that fits are not shown.
  const int32_t rowsThatFit = (kScreenHeight - 2 * kMargin) / kRowStep - 2;
  const size_t shown = std::min<size_t>(lines.size(), static_cast<size_t>(rowsThatFit));
  size_t longest = title.size();
  for (size_t i = 0; i < shown; ++i) longest = std::max(longest, lines[i].size());
  longest = std::min<size_t>(longest, kColumns);
  const int32_t width = kFontWidth * static_cast<int32_t>(longest) + 2 * kMargin;
  const int32_t height = kRowStep * static_cast<int32_t>(shown + 2) + 2 * kMargin;
  ShowPanel(pointer, CentredPanel(width, height), title.substr(0, kColumns), [&](const PanelBox& box) {
    SetColor(kPanelTextColor);
    for (size_t i = 0; i < shown; ++i) {
      OutTextXY(box.left + kMargin, box.top + kMargin + kRowStep * static_cast<int32_t>(i + 2), lines[i].substr(0, kColumns));
    }
  });
}

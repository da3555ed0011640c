/*
 * Turns the result of a level check into lines of text made of a level name followed by words and
 * key=value fields. ReportLines sets the order of the whole report and calls ProblemLine and
 * CountLine for the single lines. Names and details pass through Quoted, so that spaces or quotes
 * in them cannot split a field.
 */
#include "check/check_report.h"

#include <algorithm>

namespace {
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    // Control characters, line breaks among them, become spaces, which keeps each report entry on
    // one line. The cast keeps bytes above 127 from counting as negative and being blanked.
    quoted += static_cast<unsigned char>(c) < 32 ? ' ' : c;
  }
  return quoted + "\"";
}

// Taking the array by reference fixes its length, so a row that lacks a mode does not compile.
std::string CountLine(const std::string& level, const char* what, int group, const int32_t (&counts)[kModeCount]) {
  std::string line = level + " " + what + " skill=" + SkillGroupName(group);
  for (int mode = 0; mode < kModeCount; ++mode) line += std::string(" ") + ModeName(mode) + "=" + std::to_string(counts[mode]);
  return line;
}
}  // namespace

std::string ProblemLine(const std::string& level, const CheckProblem& problem, const TypeNamer& name) {
  std::string line = level + " " + SeverityWord(problem.severity) + " " + RuleId(problem.rule);
  if (problem.ofThing) {
    const Thing& thing = problem.thing;
    line += " record=" + std::to_string(problem.record) + " type=" + std::to_string(thing.type) +
            " name=" + Quoted(name(thing.type)) + " x=" + std::to_string(thing.x) + " y=" + std::to_string(thing.y);
  }
  // A negative line or otherRecord means there is none, while 0 is a valid number and is printed.
  if (problem.line >= 0) line += " line=" + std::to_string(problem.line);
  if (problem.otherRecord >= 0) line += " with-record=" + std::to_string(problem.otherRecord);
  if (!problem.detail.empty()) line += " detail=" + Quoted(problem.detail);
  return line;
}

int32_t ProblemsOf(const LevelCheck& check, Severity severity) {
  return static_cast<int32_t>(std::count_if(check.problems.begin(), check.problems.end(),
                                            [&](const CheckProblem& p) { return p.severity == severity; }));
}

std::vector<std::string> ReportLines(const std::string& level, const LevelCheck& check, const TypeNamer& name) {
  std::vector<std::string> lines;
  for (const CheckProblem& problem : check.problems) lines.push_back(ProblemLine(level, problem, name));
  for (int group = 0; group < kSkillGroups; ++group) lines.push_back(CountLine(level, "monsters", group, check.counts.monsters[group]));
  for (int group = 0; group < kSkillGroups; ++group) lines.push_back(CountLine(level, "items", group, check.counts.items[group]));
  for (const auto& [type, count] : check.counts.types) {
    lines.push_back(level + " things type=" + std::to_string(type) + " name=" + Quoted(name(type)) + " count=" + std::to_string(count));
  }
  // The summary counts the same problems listed at the top, one pass for each severity.
  lines.push_back(level + " summary errors=" + std::to_string(ProblemsOf(check, Severity::Error)) +
                  " warnings=" + std::to_string(ProblemsOf(check, Severity::Warning)) +
                  " notes=" + std::to_string(ProblemsOf(check, Severity::Note)));
  return lines;
}

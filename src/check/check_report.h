// The check's report as text: one line per problem, then the counts, in the
// form the command-line check prints and scripts read (README, "Checking a level").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "check/level_check.h"

// A type's name as the user's catalogue gives it; "" when it has none.
using TypeNamer = std::function<std::string(int32_t type)>;

// "E1M1 warning stuck-in-wall record=12 type=3001 name=\"Imp\" x=1056 y=-3616 line=45"
std::string ProblemLine(const std::string& level, const CheckProblem& problem, const TypeNamer& name);
// The problem lines, then the counts: monsters and items (one line per skill
// group), each type's number of records, and a closing summary line.
std::vector<std::string> ReportLines(const std::string& level, const LevelCheck& check, const TypeNamer& name);
// The problems of each severity.
int32_t ProblemsOf(const LevelCheck& check, Severity severity);

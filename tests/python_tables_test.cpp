// The fuzz seed script keeps copies of the level table's rows and of the
// catalogue's integrity constants; every copy must equal the program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "mapview/view.h"
#include "support/file_bytes.h"

namespace {
const std::filesystem::path kTestsDir = std::filesystem::path(QUILLMAP_DATA_DIR) / ".." / "tests";

struct PythonRow {
  std::string mapName;
  std::vector<int> values;
};

int PythonInt(const std::string& text) { return static_cast<int>(std::stol(text, nullptr, 0)); }

// The rows of the dictionary `name = {"E1M1": (a, b, ...), ...}` in the script.
std::vector<PythonRow> DictionaryRows(const std::string& script, const std::string& name) {
  const size_t open = script.find("\n" + name + " = {");
  if (open == std::string::npos) ADD_FAILURE() << "no dictionary " << name;
  const size_t close = script.find('}', open);
  if (open == std::string::npos || close == std::string::npos) return {};
  const std::string body = script.substr(open, close - open);
  std::vector<PythonRow> rows;
  const std::regex row(R"re("([^"]*)"\s*:\s*\(([^)]*)\))re");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), row); it != std::sregex_iterator(); ++it) {
    PythonRow parsed{(*it)[1].str(), {}};
    const std::string values = (*it)[2].str();
    const std::regex number(R"(-?(0x[0-9A-Fa-f]+|\d+))");
    for (auto n = std::sregex_iterator(values.begin(), values.end(), number); n != std::sregex_iterator(); ++n) {
      parsed.values.push_back(PythonInt(n->str()));
    }
    rows.push_back(parsed);
  }
  // A row written in a form the pattern misses must not pass unseen.
  const auto keys = std::count(body.begin(), body.end(), ':');
  EXPECT_EQ(static_cast<size_t>(keys), rows.size()) << name << " holds rows this test cannot read:\n" << body;
  EXPECT_FALSE(rows.empty()) << name;
  return rows;
}

// The index of the level table's row for the map, or -1.
int TableIndexOf(const std::string& mapName) {
  for (size_t i = 0; i < std::size(LevelTable); ++i) {
    if (mapName == LevelTable[i].mapName) return static_cast<int>(i);
  }
  return -1;
}

void ExpectView(const std::vector<int>& values, size_t first, const LevelView& view) {
  ASSERT_EQ(values.size(), first + 3);
  EXPECT_EQ(values[first], view.scale);
  EXPECT_EQ(values[first + 1], view.xOffset);
  EXPECT_EQ(values[first + 2], view.yOffset);
}

TEST(PythonTablesTest, TheSeedRowsAreRowsOfTheLevelTable) {
  const std::string script = ReadFileBytes((kTestsDir / "fuzz" / "make_seeds.py").string());
  ASSERT_FALSE(script.empty());
  // ROWS: map name -> (index in the table, scale, xOffset, yOffset).
  for (const PythonRow& row : DictionaryRows(script, "ROWS")) {
    SCOPED_TRACE(row.mapName);
    const int index = TableIndexOf(row.mapName);
    ASSERT_GE(index, 0) << "no such row in the level table";
    ASSERT_FALSE(row.values.empty());
    EXPECT_EQ(row.values[0], index);
    ExpectView(row.values, 1, LevelTable[index].view);
  }
}

TEST(PythonTablesTest, TheSeedsSealWithTheLoadersConstants) {
  const std::string script = ReadFileBytes((kTestsDir / "fuzz" / "make_seeds.py").string());
  const struct {
    const char* name;
    uint16_t value;
  } constants[] = {{"INTEGRITY_INITIAL", kIntegrityInitial}, {"INTEGRITY_EXPECTED", kIntegrityExpected}};
  for (const auto& constant : constants) {
    SCOPED_TRACE(constant.name);
    std::smatch match;
    const std::regex assignment("\n" + std::string(constant.name) + R"(\s*=\s*(0x[0-9A-Fa-f]+|\d+))");
    ASSERT_TRUE(std::regex_search(script, match, assignment));
    EXPECT_EQ(PythonInt(match[1].str()), constant.value);
  }
}
}  // namespace

/*
 * Loads catalogues from files written into a temporary folder, checks the entries, console output
 * and exit code that follow, then looks types up in the table. Most loading tests write a file,
 * call LoadCatalogue under a console capture that also catches the program's end, and compare the
 * global Catalogue() afterwards. That table is shared by the whole process, so both fixtures reset
 * it before and after a test. Files meant to load carry a first entry worked out from the entries
 * after it, because the loader checks a running sum over all of them. The later tests apply the
 * same checks to the two delivered catalogues and to the sum itself.
 */
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "platform/data_files.h"
#include "support/capture.h"
#include "support/catalogue_file.h"
#include "support/file_bytes.h"
#include "support/system_reset.h"
#include "support/temp_folder.h"

namespace {
using namespace std::string_literals;

// The messages are compared with the whole captured output, line end included, so one extra
// character printed by the loader fails a test.
const std::string kNotFound = "EDITOR.DAT NOT FOUND !!!\n";
const std::string kWrongVersion = "WRONG EDITOR.DAT VERSION !!!\n";
const std::string kFaked = "SOMEONE FAKED EDITOR.DAT !!!\n";

// What one load did. An exitCode of -1 means that LoadCatalogue returned normally; another value
// is the code the program would have ended with, and ended is then true.
struct Outcome {
  bool ended = false;
  int exitCode = -1;
  std::string output;
};

// A first entry chosen so that the sum comes out right when the file then
// holds exactly the entries given, in this order.
CatalogueEntry Seal(const std::vector<CatalogueEntry>& following) {
  // The values are worked out first and the name set afterwards, which works because the sum does
  // not depend on this name.
  CatalogueEntry seal = SealEntry({}, following);
  seal.name = "Seal";
  return seal;
}

// Builds a whole file: version line, seal entry, then the body as given. The body must parse to
// exactly the entries in following, or the sum fails; a passing load therefore also confirms how
// the body was read.
std::string Sealed(const std::vector<CatalogueEntry>& following, const std::string& body) {
  CatalogueEntry seal = Seal(following);
  // The low value is a signed 16-bit number written as unsigned, so -5 appears as 65531. The
  // reader keeps the low 16 bits and gets -5 back.
  return "V1.2\r\n" + std::to_string(static_cast<uint16_t>(seal.typeLowValue)) + " 0\r\nSeal\r\n" + body;
}

// An index past the stored entries reads as a zero entry.
void ExpectEntry(int index, const CatalogueEntry& expected) {
  SCOPED_TRACE("entry " + std::to_string(index));
  const CatalogueEntry none{};
  // The bounds check comes before the element is touched, which lets callers ask for the entry
  // just past the end to show that nothing more was stored.
  const bool stored = index < static_cast<int>(Catalogue().entries.size());
  const CatalogueEntry& entry = stored ? Catalogue().entries[static_cast<size_t>(index)] : none;
  EXPECT_EQ(entry.typeLowValue, expected.typeLowValue);
  EXPECT_EQ(entry.typeHighValue, expected.typeHighValue);
  EXPECT_EQ(entry.name, expected.name);
}

class CatalogueTest : public testing::Test {
 protected:
  // Resetting on both sides keeps a table left by another test out of this one, and this one's
  // table out of the next.
  void SetUp() override { Catalogue() = CatalogueTable{}; }
  void TearDown() override { Catalogue() = CatalogueTable{}; }

  // Writes the bytes under the given name in the test folder, then loads. The name can differ from
  // the one the loader asks for, which the test of upper and lower case uses.
  Outcome Load(const std::string& bytes, const std::string& name = "editor.dat") {
    folder_.Write(name, bytes);
    return LoadPresent();
  }
  // Loads whatever is in place already, so a test can arrange folders, or leave the file out,
  // before calling it.
  Outcome LoadPresent() {
    // The capture must exist before the load starts and is read before it goes out of scope at the
    // return.
    ConsoleCapture console;
    Outcome outcome;
    // A fault ends the program inside LoadCatalogue; ExitCodeOf turns that end into a return
    // value, so the test goes on and can still inspect the partly filled table.
    outcome.exitCode = ExitCodeOf([] { LoadCatalogue(Catalogue()); });
    outcome.ended = outcome.exitCode != -1;
    outcome.output = console.Output();
    return outcome;
  }

  TempFolder folder_;
};

TEST_F(CatalogueTest, EntriesAreReadByTheTextRules) {
  // Each body is paired with the entries it must yield after the seal. Numbers are read as 32-bit
  // values and cut to 16 bits: 65537, -65535 and $10001 all become 1, and 2147483647 becomes -1.
  // Names are cut at 255 characters. Blanks or an empty line after the last name make one more
  // zero entry, while character 26 there ends the file without one.
  struct Case {
    const char* what;
    std::string body;
    std::vector<CatalogueEntry> entries;
  } cases[] = {
      {"one entry", "1 0\r\nName\r\n", {{1, 0, "Name"}}},
      {"numbers on two lines", "1\r\n0\r\nName\r\n", {{1, 0, "Name"}}},
      {"words after the numbers", "1 0 and more words\r\nName\r\n", {{1, 0, "Name"}}},
      {"blanks and empty lines before the numbers", "\r\n\r\n \t\x01 7\x1f 2\r\nName\r\n", {{7, 2, "Name"}}},
      {"2^16 apart stored alike", "65537 -65535\r\nA\r\n1 $10001\r\nB\r\n", {{1, 1, "A"}, {1, 1, "B"}}},
      {"hexadecimal and signs", "$BC $b\r\nA\r\n+5 -1\r\nB\r\n", {{188, 11, "A"}, {5, -1, "B"}}},
      {"32-bit extremes keep their low 16 bits", "2147483647 -2147483648\r\nA\r\n", {{-1, 0, "A"}}},
      {"the name keeps its blanks", "1 0\r\n  A b  \r\n", {{1, 0, "  A b  "}}},
      {"a LF alone belongs to the name", "1 0\r\nA\nB\r\n", {{1, 0, "A\nB"}}},
      {"an empty line before the name is the name", "1 0\r\n\r\n2 0\r\nB\r\n", {{1, 0, ""}, {2, 0, "B"}}},
      {"a 300-character name line", "1 0\r\n" + std::string(300, 'n') + "\r\n2 0\r\nB\r\n",
       {{1, 0, std::string(255, 'n')}, {2, 0, "B"}}},
      {"one empty line after the last name", "1 0\r\nA\r\n\r\n", {{1, 0, "A"}, {0, 0, ""}}},
      {"blanks after the last name", "1 0\r\nA\r\n  ", {{1, 0, "A"}, {0, 0, ""}}},
      {"character 26 after the last line end", "1 0\r\nA\r\n\x1a", {{1, 0, "A"}}},
      {"nothing after character 26 is read", "1 0\r\nA\r\n\x1a" "9 9\r\nB\r\n", {{1, 0, "A"}}},
      {"a number stops at character 26", "1 0\r\nA\r\n5\x1a", {{1, 0, "A"}, {5, 0, ""}}},
      {"a last name without line end", "1 0\r\nA", {{1, 0, "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = Load(Sealed(c.entries, c.body));
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.output, "");
    // The seal takes index 0, so the last index equals the number of entries in the case and not
    // one less.
    ASSERT_EQ(Catalogue().lastIndex, static_cast<int16_t>(c.entries.size()));
    ExpectEntry(0, Seal(c.entries));
    for (size_t i = 0; i < c.entries.size(); ++i) ExpectEntry(static_cast<int>(i + 1), c.entries[i]);
    // One index past the last must read as zero, which shows that the body gave no surplus entry.
    ExpectEntry(static_cast<int>(c.entries.size() + 1), {0, 0, ""});
  }
}

TEST_F(CatalogueTest, FaultsEndWithTheirMessageAlone) {
  // The version line must match exactly and is checked before the sum. With LF-only line ends the
  // first line runs on to the end of the file, because LF alone ends no line, so the version is
  // wrong rather than the sum.
  struct Case {
    const char* what;
    std::string bytes;
    std::string output;
  } cases[] = {
      {"version in lower case", "v1.2\r\n1 0\r\nA\r\n", kWrongVersion},
      {"a blank before the version", " V1.2\r\n1 0\r\nA\r\n", kWrongVersion},
      {"a blank after the version", "V1.2 \r\n1 0\r\nA\r\n", kWrongVersion},
      {"a longer version", "V1.20\r\n1 0\r\nA\r\n", kWrongVersion},
      {"an empty file", "", kWrongVersion},
      {"LF-only line ends", "V1.2\n1 0\nA\n", kWrongVersion},
      {"only the version line", "V1.2\r\n", kFaked},
      {"only the version, no line end", "V1.2", kFaked},
      {"a wrong sum", "V1.2\r\n1 0\r\nA\r\n", kFaked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = Load(c.bytes);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, kExitFailed);
    EXPECT_EQ(outcome.output, c.output);
  }
}

// With no lines after the version, one zero entry is still read and summed before the fault is
// reported. The table stays readable afterwards because the end of the program was caught.
TEST_F(CatalogueTest, OnlyTheVersionLineYieldsOneEmptyEntry) {
  // A zero entry negates the running value, so the sum here is minus the initial value. If that
  // happened to equal the expected value, the file would pass and the test would say nothing.
  ASSERT_NE(static_cast<uint16_t>(-kIntegrityInitial), kIntegrityExpected);
  Outcome outcome = Load("V1.2\r\n");
  EXPECT_EQ(outcome.output, kFaked);
  EXPECT_EQ(Catalogue().lastIndex, 0);
  ExpectEntry(0, {0, 0, ""});
}

TEST_F(CatalogueTest, MalformedNumberIsTheRunTimeErrorReport106) {
  // These bodies carry no seal: a malformed number ends the load before the sum is judged.
  // 2147483648 is one past the largest 32-bit value, and hexadecimal is accepted with a dollar
  // sign but not as 0x10.
  const std::string cases[] = {
      "1 x\r\nA\r\n",
      "x 0\r\nA\r\n",
      "1 0\r\nA\r\n1 2147483648\r\nB\r\n",
      "1.5 0\r\nA\r\n",
      "0x10 0\r\nA\r\n",
      "1 0\r\n\r\nName\r\n",  // the name line is read as the next numbers line
  };
  for (const std::string& body : cases) {
    SCOPED_TRACE(testing::PrintToString(body));
    Outcome outcome = Load("V1.2\r\n" + body);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.exitCode, 106);
    EXPECT_TRUE(outcome.output.starts_with("Runtime error 106 at catalogue/")) << outcome.output;
    EXPECT_TRUE(outcome.output.ends_with(".\n")) << outcome.output;
    // The first line end must also be the last character, so the report is a single line with
    // nothing printed before or after it.
    EXPECT_EQ(outcome.output.find('\n'), outcome.output.size() - 1) << outcome.output;
  }
}

TEST_F(CatalogueTest, MissingFileIsNotFound) {
  Outcome outcome = LoadPresent();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, kExitFailed);
  EXPECT_EQ(outcome.output, kNotFound);

  // A folder that bears the file's name must not count as the file, so the message is the same as
  // for no file.
  std::filesystem::create_directory(folder_.File("editor.dat"));
  outcome = LoadPresent();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.output, kNotFound);
}

// The environment variables a test sets, put back as they were at its end.
class EnvironmentScope {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    // Only the first Set of a name records the old value. A second Set of the same name would
    // otherwise save the test's own value and restore that at the end.
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      // The text is copied at once because the pointer from getenv may stop being valid when the
      // environment changes. An empty optional records that the variable was not set, which
      // differs from set to an empty string.
      saved_[name] = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvironmentScope() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  // Keyed by variable name. A value is what to put back; no value means the variable has to be
  // removed again.
  std::map<std::string, std::optional<std::string>> saved_;
};

// The search order is the current folder, XDG_DATA_HOME or ~/.local/share in its place, the
// XDG_DATA_DIRS folders from left to right, then the install folder. The first file found decides:
// if it is broken, its fault is reported and no later folder is tried.
TEST_F(CatalogueTest, TheFirstFolderHoldingTheFileIsUsed) {
  // Places, each a folder under the test folder; "." is the current folder.
  enum class DataHome { Set, Unset, Relative };
  struct Case {
    const char* what;
    DataHome dataHome;
    std::vector<std::string> placesWithFile;
    std::string brokenPlace;  // holds a file of the wrong version
    std::string expected;     // the place whose file was loaded, or the message
  } cases[] = {
      {"current folder", DataHome::Set, {"."}, "", "."},
      {"XDG_DATA_HOME", DataHome::Set, {"data-home/quillmap", "dirs-a/quillmap", "install"}, "", "data-home/quillmap"},
      {"~/.local/share without XDG_DATA_HOME", DataHome::Unset, {"home/.local/share/quillmap", "install"}, "",
       "home/.local/share/quillmap"},
      {"a relative XDG_DATA_HOME passed over", DataHome::Relative, {"home/.local/share/quillmap"}, "",
       "home/.local/share/quillmap"},
      {"XDG_DATA_DIRS in their order", DataHome::Set, {"dirs-b/quillmap", "dirs-a/quillmap", "install"}, "",
       "dirs-a/quillmap"},
      {"the second of XDG_DATA_DIRS", DataHome::Set, {"dirs-b/quillmap", "install"}, "", "dirs-b/quillmap"},
      {"install folder", DataHome::Set, {"install"}, "", "install"},
      {"nowhere", DataHome::Set, {}, "", kNotFound},
      {"the current folder wins", DataHome::Set, {".", "data-home/quillmap", "dirs-a/quillmap", "install"}, "", "."},
      {"a broken file in the current folder is reported", DataHome::Set, {"data-home/quillmap", "install"}, ".",
       kWrongVersion},
      {"a broken file in XDG_DATA_HOME is reported", DataHome::Set, {"dirs-a/quillmap"}, "data-home/quillmap",
       kWrongVersion},
  };
  const std::string root = folder_.path();
  // The install folder is a setting of the whole process, so the old one is kept here and put back
  // after the last case.
  const std::string previousInstall = InstalledDataFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the contents go. The root itself must stay, as it is the current folder of the test,
    // and files left by the previous case would otherwise be found first.
    for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry.path());
    // Declared inside the loop, so the variables are restored after each case before the next one
    // sets them.
    EnvironmentScope environment;
    environment.Set("HOME", root + "/home");
    environment.Set("XDG_DATA_HOME", c.dataHome == DataHome::Set        ? std::optional(root + "/data-home")
                                     : c.dataHome == DataHome::Relative ? std::optional<std::string>("data-home")
                                                                        : std::nullopt);
    environment.Set("XDG_DATA_DIRS", root + "/dirs-a:" + root + "/dirs-b");
    SetInstalledDataFolder(root + "/install");
    for (const std::string& place : c.placesWithFile) {
      std::filesystem::create_directories(root + "/" + place);
      // Installed copies are named as the package names them, the current folder's as a user might.
      const std::string name = place == "." ? "editor.dat" : "EDITOR.DAT";
      // The place is stored as an entry name, so the loaded table itself tells which of several
      // copies was read.
      folder_.Write(place + "/" + name, SealedCatalogue({{1, 0, place}}));
    }
    if (!c.brokenPlace.empty()) {
      std::filesystem::create_directories(root + "/" + c.brokenPlace);
      // The lower-case v makes the version wrong, and that is noticed before the sum, so this file
      // needs no seal.
      folder_.Write(c.brokenPlace + "/EDITOR.DAT", "v1.2\r\n1 0\r\nBroken\r\n");
    }
    Outcome outcome = LoadPresent();
    // Messages end in three exclamation marks and a line end, which no place does; this tells the
    // two meanings of expected apart.
    if (c.expected.ends_with("!!!\n")) {
      EXPECT_EQ(outcome.output, c.expected);
      EXPECT_EQ(outcome.exitCode, kExitFailed);
    } else {
      EXPECT_FALSE(outcome.ended) << outcome.output;
      EXPECT_EQ(Catalogue().entries[0].name, c.expected);
    }
  }
  SetInstalledDataFolder(previousInstall);
}

TEST_F(CatalogueTest, FileNameIsFoundWithoutRegardToCase) {
  Outcome outcome = Load(Sealed({{1, 0, "A"}}, "1 0\r\nA\r\n"), "EDITOR.DAT");
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(Catalogue().lastIndex, 1);
}

// The table holds kMostCatalogueEntries entries, the seal at index 0 included, so its last index
// is one less. Entries beyond that are still read and added to the sum, which is why the seal is
// worked out over all of them.
TEST_F(CatalogueTest, TheTableGrowsToTheFileUpToTheLimitOfASixteenBitIndex) {
  struct Case {
    const char* what;
    int entries;
    int lastIndex;
  } cases[] = {
      {"200 entries, all stored", 200, 200},
      {"entries past the limit are summed, not stored", kMostCatalogueEntries + 9, kMostCatalogueEntries - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<CatalogueEntry> entries;
    std::string body;
    for (int i = 1; i <= c.entries; ++i) {
      // The remainder keeps the type within a signed 16-bit number however many entries there are.
      // In a long table types repeat, 199 coming again at entry 30199, and the lookups below
      // expect the first.
      const auto low = static_cast<int16_t>(i % 30000);
      entries.push_back({low, 0, std::string("E").append(std::to_string(i))});
      body.append(std::to_string(low)).append(" 0\r\nE").append(std::to_string(i)).append("\r\n");
    }
    Outcome outcome = Load(Sealed(entries, body));
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(Catalogue().lastIndex, c.lastIndex);
    EXPECT_EQ(Catalogue().entries.size(), static_cast<size_t>(c.lastIndex) + 1);
    ExpectEntry(150, {150, 0, "E150"});
    // With 200 entries the last index is 200, and the lookup never examines the last entry, so 199
    // is the highest index it can return.
    EXPECT_EQ(CatalogueIndexOf(Catalogue(), 199, 0), 199);
    EXPECT_EQ(CatalogueNameOf(Catalogue(), 199, 0), "E199");

    // The last entry, beyond the table or not, counts in the sum.
    const std::string last = std::to_string(c.entries % 30000) + " 0\r\nE" + std::to_string(c.entries) + "\r\n";
    // The seal is still the one for the unchanged entries. Only the last type goes up by one, in
    // the first case from 200 to 201, so the sum has to come out wrong.
    std::string changed = Sealed(entries, body);
    changed.replace(changed.size() - last.size(), last.size(),
                    std::to_string(c.entries % 30000 + 1) + " 0\r\nE" + std::to_string(c.entries) + "\r\n");
    outcome = Load(changed);
    EXPECT_EQ(outcome.output, kFaked);
  }
}

// Tests the lookups on tables filled by hand, with no file and no seal, so entry 0 and the last
// entry can hold types that a lookup must not find.
class CatalogueLookupTest : public testing::Test {
 protected:
  void SetUp() override { Catalogue() = CatalogueTable{}; }
  void TearDown() override { Catalogue() = CatalogueTable{}; }
  static void Fill(const std::vector<CatalogueEntry>& entries) {
    Catalogue() = CatalogueTable{};
    Catalogue().entries = entries;
    // The last index is one less than the number of entries, as after a load. The list should not
    // be empty, since that would give -1.
    Catalogue().lastIndex = static_cast<int16_t>(entries.size() - 1);
  }
};

// With six entries the last index is 5 and only 1 to 4 are examined. A failed lookup gives index 0
// and the name "Trash", even though entry 0 is called "Zero" here. Values are compared whole: 261
// is 256 + 5, yet it matches neither 5 alone nor 5 with a high value of 1.
TEST_F(CatalogueLookupTest, RangesAndFirstMatch) {
  Fill({{7, 0, "Zero"}, {1, 0, "First"}, {2, 0, "Second A"}, {2, 0, "Second B"}, {261, 0, "Wide"}, {9, 0, "Last"}});
  struct Case {
    const char* what;
    int16_t low, high;
    int16_t index;
    const char* name;
  } cases[] = {
      {"a plain match", 1, 0, 1, "First"},
      {"the first match wins", 2, 0, 2, "Second A"},
      {"a type held only by entry 0", 7, 0, 0, "Trash"},
      {"a type held only by the last entry", 9, 0, 0, "Trash"},
      {"261 never matches the byte 5", 5, 0, 0, "Trash"},
      {"nor 5 and 1", 5, 1, 0, "Trash"},
      {"the high value counts", 1, 1, 0, "Trash"},
      {"no such type", 3, 0, 0, "Trash"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CatalogueIndexOf(Catalogue(), c.low, c.high), c.index);
    EXPECT_EQ(CatalogueNameOf(Catalogue(), c.low, c.high), c.name);
  }
}

// Only entries strictly between 0 and the last index are examined. With a last index of 1 or 0
// there are none, so even types that are stored come back as "Trash", as they do from an empty
// table.
TEST_F(CatalogueLookupTest, SmallCataloguesExamineNoNames) {
  Fill({{1, 0, "A"}, {2, 0, "B"}});  // lastIndex 1
  EXPECT_EQ(CatalogueIndexOf(Catalogue(), 1, 0), 0);
  EXPECT_EQ(CatalogueIndexOf(Catalogue(), 2, 0), 0);
  EXPECT_EQ(CatalogueNameOf(Catalogue(), 1, 0), "Trash");
  EXPECT_EQ(CatalogueNameOf(Catalogue(), 2, 0), "Trash");
  Fill({{1, 0, "A"}});  // lastIndex 0
  EXPECT_EQ(CatalogueIndexOf(Catalogue(), 1, 0), 0);
  EXPECT_EQ(CatalogueNameOf(Catalogue(), 1, 0), "Trash");
  Catalogue() = CatalogueTable{};
  EXPECT_EQ(CatalogueIndexOf(Catalogue(), 0, 0), 0);
  EXPECT_EQ(CatalogueNameOf(Catalogue(), 0, 0), "Trash");
}

TEST_F(CatalogueLookupTest, LookupsStayInsideTheTable) {
  Fill({{0, 0, "Trash"}});
  Catalogue().entries.resize(101);
  Catalogue().entries[100] = {5, 0, "Hundred"};
  // The index claims far more entries than the 101 stored, so the search has to stop at the size
  // of the table. Entry 100 is found although it is stored last, because it is not the entry at
  // lastIndex; the search for 6 has to run to the end and return.
  Catalogue().lastIndex = 32767;
  EXPECT_EQ(CatalogueIndexOf(Catalogue(), 5, 0), 100);
  EXPECT_EQ(CatalogueNameOf(Catalogue(), 5, 0), "Hundred");
  EXPECT_EQ(CatalogueIndexOf(Catalogue(), 6, 0), 0);
  EXPECT_EQ(CatalogueNameOf(Catalogue(), 6, 0), "Trash");
}

// The delivered files.

std::string DeliveredBytes(const std::string& name) {
  return ReadFileBytes(std::string(QUILLMAP_DATA_DIR) + "/" + name);
}

// DOOM's thing types for entries 1 to 81, in the picker's order, as the first
// game's catalogue has always listed them.
const int kFirstListedTypes[81] = {
    1,    2,    3,    4,    11,   14,   3004, 9,    3001, 3002, 58,   3006, 3005, 3003, 16,   7,    10,
    15,   18,   19,   20,   21,   22,   24,   25,   27,   29,   2005, 2001, 2002, 2003, 2004, 2006, 2007,
    2048, 2008, 2049, 2010, 2046, 2047, 17,   8,    2014, 2011, 2012, 2015, 2018, 2019, 5,    6,    13,
    40,   39,   38,   2013, 2022, 2023, 2024, 2025, 2026, 2045, 2035, 2028, 34,   35,   44,   45,   46,
    55,   56,   57,   48,   30,   31,   32,   33,   36,   37,   43,   47,   54,
};
// The first game's other standard types: decorations and hanging bodies.
const int kFirstGameMoreTypes[16] = {12, 23, 26, 28, 41, 42, 49, 50, 51, 52, 53, 59, 60, 61, 62, 63};
// The types that the second game adds to all those above.
const int kDoomTwoTypes[26] = {64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
                               77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89};

// The result has 81 + 16 = 97 types, the listed ones first. The delivered-file tests derive their
// expected entry counts from this size.
std::vector<int> FirstGameTypes() {
  std::vector<int> types(std::begin(kFirstListedTypes), std::end(kFirstListedTypes));
  types.insert(types.end(), std::begin(kFirstGameMoreTypes), std::end(kFirstGameMoreTypes));
  return types;
}

// Adds 26 types to the first game's 97, which makes 123.
std::vector<int> DoomTwoGameTypes() {
  std::vector<int> types = FirstGameTypes();
  types.insert(types.end(), std::begin(kDoomTwoTypes), std::end(kDoomTwoTypes));
  return types;
}

// One delivered catalogue with what it must contain. The file holds two entries more than types
// has: the seal in front and an empty one at the end.
struct DeliveredCase {
  const char* file;
  std::vector<int> types;  // every standard type of the game, each named once
  std::string faked;
};

std::vector<DeliveredCase> DeliveredCases() {
  return {{"EDITOR.DAT", FirstGameTypes(), kFaked},
          {"EDITOR2.DAT", DoomTwoGameTypes(), "SOMEONE FAKED EDITOR2.DAT !!!\n"}};
}

TEST_F(CatalogueTest, DeliveredFilesPassAndNameEveryStandardTypeOnce) {
  for (const DeliveredCase& c : DeliveredCases()) {
    SCOPED_TRACE(c.file);
    // The pointer is compared with a std::string so that the text counts and not the address. The
    // name passed to LoadCatalogue selects the catalogue and with it the wording of its messages.
    const std::string lower = c.file == std::string("EDITOR.DAT") ? kFirstGameCatalogue : kDoomTwoCatalogue;
    folder_.Write(c.file, DeliveredBytes(c.file));
    ConsoleCapture console;
    ASSERT_EQ(ExitCodeOf([&] { LoadCatalogue(Catalogue(), lower); }), -1) << console.Output();
    EXPECT_EQ(console.Output(), "");
    // Entry 0 "Trash" carries the seal in values no thing's type bytes hold; the last entry is empty.
    const int last = static_cast<int>(c.types.size()) + 1;
    ASSERT_EQ(Catalogue().lastIndex, last);
    EXPECT_EQ(Catalogue().entries[0].name, "Trash");
    EXPECT_TRUE(Catalogue().entries[0].typeLowValue > 255 || Catalogue().entries[0].typeHighValue > 255);
    ExpectEntry(last, {0, 0, ""});
    std::vector<int> named;
    for (int i = 1; i < last; ++i) {
      const CatalogueEntry& entry = Catalogue().entries[static_cast<size_t>(i)];
      SCOPED_TRACE(entry.name);
      EXPECT_GE(entry.typeLowValue, 0);
      EXPECT_LE(entry.typeLowValue, 255);
      EXPECT_GE(entry.typeHighValue, 0);
      EXPECT_LE(entry.typeHighValue, 255);
      EXPECT_FALSE(entry.name.empty());
      // The third column ends at the panel's border after 16 characters.
      EXPECT_LE(entry.name.size(), 16u);
      // The lookup returns the first match, so getting i back proves that no earlier examined
      // entry has the same type.
      EXPECT_EQ(CatalogueIndexOf(Catalogue(), entry.typeLowValue, entry.typeHighValue), i);
      EXPECT_EQ(CatalogueNameOf(Catalogue(), entry.typeLowValue, entry.typeHighValue), entry.name);
      // Joins the two bytes into the type number: 188 and 11 give 188 + 256 * 11 = 3004.
      named.push_back(entry.typeLowValue + 256 * entry.typeHighValue);
    }
    std::vector<int> expected = c.types;
    std::ranges::sort(named);
    std::ranges::sort(expected);
    // Comparing the sorted lists catches a missing, a surplus and a doubled type alike, without
    // fixing the order of the entries.
    EXPECT_EQ(named, expected);
    // Type 0 is held by the closing empty entry, but that one is not examined, so the answer is
    // still "Trash".
    EXPECT_EQ(CatalogueNameOf(Catalogue(), 0, 0), "Trash");
  }
}

// Positions matter here, unlike in the comparison of sorted types: entry i must hold element i - 1
// of the list, as entry 0 is the seal. Two names are checked as well, entry 9 being type 3001 and
// entry 29 type 2001.
TEST_F(CatalogueTest, TheFirstGameCatalogueKeepsItsFirst81EntriesInPlace) {
  Outcome outcome = Load(DeliveredBytes("EDITOR.DAT"), "EDITOR.DAT");
  ASSERT_FALSE(outcome.ended) << outcome.output;
  for (int i = 1; i <= 81; ++i) {
    const CatalogueEntry& entry = Catalogue().entries[static_cast<size_t>(i)];
    EXPECT_EQ(entry.typeLowValue + 256 * entry.typeHighValue, kFirstListedTypes[i - 1]) << entry.name;
  }
  EXPECT_EQ(Catalogue().entries[9].name, "Imp");
  EXPECT_EQ(Catalogue().entries[29].name, "Shotgun");
}

TEST_F(CatalogueTest, DeliveredFilesHaveCrLfLineEndsAndNothingAfterTheLast) {
  for (const DeliveredCase& c : DeliveredCases()) {
    SCOPED_TRACE(c.file);
    const std::string bytes = DeliveredBytes(c.file);
    EXPECT_TRUE(bytes.starts_with("V1.2\r\n"));
    // The closing entry is the line "0 0" followed by an empty name line. Another line end after
    // it would be read as one more entry.
    EXPECT_TRUE(bytes.ends_with("\r\n0 0\r\n\r\n"));
    // Reading stops at character 26, so entries after one would be lost.
    EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
    // Checks both directions, since a lone CR and a lone LF are different faults and neither ends
    // a line for the reader.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (bytes[i] == '\r') {
        EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR at " << i;
      }
      if (bytes[i] == '\n') {
        EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF at " << i;
      }
    }
  }
}

// Takes every number in the file, the seal's included, one down and one up, and loads each edited
// copy. Each must be refused with the catalogue's own message, so no single step of one goes
// unnoticed by the sum.
TEST_F(CatalogueTest, ChangingAnyNumberOfADeliveredFileByOneIsFaked) {
  for (const DeliveredCase& c : DeliveredCases()) {
    SCOPED_TRACE(c.file);
    const std::string bytes = DeliveredBytes(c.file);
    const std::string lower = c.file == std::string("EDITOR.DAT") ? kFirstGameCatalogue : kDoomTwoCatalogue;
    std::vector<std::string> lines;
    // Splits at each CR LF and drops text after the last one; the delivered files have none there.
    for (size_t from = 0, at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2) {
      lines.push_back(bytes.substr(from, at - from));
    }
    const size_t entries = c.types.size() + 2;
    // One version line and two lines for each entry: the first game's 97 types make 99 entries and
    // 199 lines.
    ASSERT_EQ(lines.size(), 1u + 2u * entries);
    size_t changes = 0;
    // Numbers stand on the odd lines and the name follows on the next, so a step of two visits
    // each pair of numbers once.
    for (size_t line = 1; line < lines.size(); line += 2) {
      const size_t blank = lines[line].find(' ');
      ASSERT_NE(blank, std::string::npos);
      const int numbers[2] = {std::stoi(lines[line].substr(0, blank)), std::stoi(lines[line].substr(blank + 1))};
      for (int which = 0; which < 2; ++which) {
        for (int delta : {-1, 1}) {
          int changed[2] = {numbers[0], numbers[1]};
          changed[which] += delta;
          // A fresh copy for each change, so changes never add up and cancel each other in the
          // sum.
          std::vector<std::string> edited = lines;
          edited[line] = std::to_string(changed[0]) + " " + std::to_string(changed[1]);
          std::string file;
          for (const std::string& text : edited) file += text + "\r\n";
          SCOPED_TRACE(edited[line] + " for " + lines[line + 1]);
          folder_.Write(c.file, file);
          ConsoleCapture console;
          EXPECT_EQ(ExitCodeOf([&] { LoadCatalogue(Catalogue(), lower); }), kExitFailed);
          EXPECT_EQ(console.Output(), c.faked);
          ++changes;
        }
      }
    }
    // Two numbers changed in two directions give four loads per entry, 396 for the first game. The
    // count guards against a loop that silently skips entries.
    EXPECT_EQ(changes, entries * 4);
  }
}

// The extra line end is read as a zero entry at index 99, after the usual last index of 98. Adding
// a zero entry turns the running value into its negative, so the sum no longer fits.
TEST_F(CatalogueTest, OneMoreLineEndAfterTheDeliveredFileNegatesTheSum) {
  Outcome outcome = Load(DeliveredBytes("EDITOR.DAT") + "\r\n", "EDITOR.DAT");
  EXPECT_EQ(outcome.output, kFaked);
  EXPECT_EQ(Catalogue().lastIndex, 99);
  ExpectEntry(99, {0, 0, ""});
}

TEST_F(CatalogueTest, TheDoomTwoCatalogueHasMessagesOfItsOwn) {
  struct Case {
    const char* what;
    const char* file;
    std::string bytes;  // empty: no file
    std::string output;
  } cases[] = {
      {"missing", kDoomTwoCatalogue, "", "EDITOR2.DAT NOT FOUND !!!\n"},
      {"wrong version", kDoomTwoCatalogue, "V1.3\r\n", "WRONG EDITOR2.DAT VERSION !!!\n"},
      {"faked", kDoomTwoCatalogue, "V1.2\r\n0 0\r\nTrash\r\n", "SOMEONE FAKED EDITOR2.DAT !!!\n"},
      // Each catalogue is sealed for its own name, so one copied over the other is told apart from a fake.
      {"the first game's catalogue as editor2.dat", kDoomTwoCatalogue, DeliveredBytes("EDITOR.DAT"),
       "EDITOR2.DAT IS THE FIRST GAME'S CATALOGUE (EDITOR.DAT) !!!\n"},
      {"the Doom II catalogue as editor.dat", kFirstGameCatalogue, DeliveredBytes("EDITOR2.DAT"),
       "EDITOR.DAT IS THE DOOM II CATALOGUE (EDITOR2.DAT) !!!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share file names, so a file left by an earlier one is removed first. Removing a file
    // that is not there is no error.
    std::filesystem::remove(folder_.File(c.file));
    if (!c.bytes.empty()) folder_.Write(c.file, c.bytes);
    ConsoleCapture console;
    EXPECT_EQ(ExitCodeOf([&] { LoadCatalogue(Catalogue(), c.file); }), kExitFailed);
    EXPECT_EQ(console.Output(), c.output);
  }
}

// With a high value of 0, each step gives the entry's low value minus the running value, modulo
// 2^16. From 1000 that is 1 - 1000 = -999, then 2 + 999 = 1001, then 3 - 1001 = -998. The sign of
// what came before flips at every entry, so order matters as well as content.
TEST(CatalogueIntegrityTest, RecurrenceOfTheRunningValue) {
  const uint16_t v = 1000;
  uint16_t running = v;
  running = NextIntegrityValue(running, {1, 0, ""});
  EXPECT_EQ(running, static_cast<uint16_t>(1 - v));
  running = NextIntegrityValue(running, {2, 0, ""});
  EXPECT_EQ(running, static_cast<uint16_t>(1 + v));
  running = NextIntegrityValue(running, {3, 0, ""});
  EXPECT_EQ(running, static_cast<uint16_t>(2 - v));
  EXPECT_EQ(NextIntegrityValue(1234, {0, 0, ""}), static_cast<uint16_t>(-1234));
  // The result is -2 in 16 bits, which shows that a negative low value and the high value both
  // take part.
  EXPECT_EQ(NextIntegrityValue(0, {-1, 1, ""}), 0xFFFE);
}
}  // namespace

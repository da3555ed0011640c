#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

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
#include "support/temp_folder.h"

namespace {
using namespace std::string_literals;

const std::string kNotFound = "EDITOR.DAT NOT FOUND !!!\n";
const std::string kWrongVersion = "WRONG EDITOR.DAT VERSION !!!\n";
const std::string kFaked = "SOMEONE FAKED EDITOR.DAT !!!\n";

struct Outcome {
  bool ended = false;
  int exitCode = -1;
  std::string output;
};

// A first entry chosen so that the sum comes out right when the file then
// holds exactly the entries given, in this order.
CatalogueEntry Seal(const std::vector<CatalogueEntry>& following) {
  CatalogueEntry seal = SealEntry({}, following);
  seal.name = "Seal";
  return seal;
}

std::string Sealed(const std::vector<CatalogueEntry>& following, const std::string& body) {
  CatalogueEntry seal = Seal(following);
  return "V1.2\r\n" + std::to_string(static_cast<uint16_t>(seal.typeLowValue)) + " 0\r\nSeal\r\n" + body;
}

void ExpectEntry(int index, const CatalogueEntry& expected) {
  SCOPED_TRACE("entry " + std::to_string(index));
  EXPECT_EQ(Catalogue.entries[index].typeLowValue, expected.typeLowValue);
  EXPECT_EQ(Catalogue.entries[index].typeHighValue, expected.typeHighValue);
  EXPECT_EQ(Catalogue.entries[index].name, expected.name);
}

class CatalogueTest : public testing::Test {
 protected:
  void SetUp() override { ResetCatalogue(); }
  void TearDown() override { ResetCatalogue(); }

  Outcome Load(const std::string& bytes, const std::string& name = "editor.dat") {
    folder_.Write(name, bytes);
    return LoadPresent();
  }
  Outcome LoadPresent() {
    ConsoleCapture console;
    Outcome outcome;
    outcome.exitCode = ExitCodeOf([] { LoadCatalogue(); });
    outcome.ended = outcome.exitCode != -1;
    outcome.output = console.Output();
    return outcome;
  }

  TempFolder folder_;
};

TEST_F(CatalogueTest, EntriesAreReadByTheTextRules) {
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
    ASSERT_EQ(Catalogue.lastIndex, static_cast<int16_t>(c.entries.size()));
    ExpectEntry(0, Seal(c.entries));
    for (size_t i = 0; i < c.entries.size(); ++i) ExpectEntry(static_cast<int>(i + 1), c.entries[i]);
    ExpectEntry(static_cast<int>(c.entries.size() + 1), {0, 0, ""});
  }
}

TEST_F(CatalogueTest, FaultsEndWithTheirMessageAlone) {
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
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, c.output);
  }
}

TEST_F(CatalogueTest, OnlyTheVersionLineYieldsOneEmptyEntry) {
  ASSERT_NE(static_cast<uint16_t>(-kIntegrityInitial), kIntegrityExpected);
  Outcome outcome = Load("V1.2\r\n");
  EXPECT_EQ(outcome.output, kFaked);
  EXPECT_EQ(Catalogue.lastIndex, 0);
  ExpectEntry(0, {0, 0, ""});
}

TEST_F(CatalogueTest, MalformedNumberIsTheRunTimeErrorReport106) {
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
    EXPECT_EQ(outcome.output.find('\n'), outcome.output.size() - 1) << outcome.output;
  }
}

TEST_F(CatalogueTest, MissingFileIsNotFound) {
  Outcome outcome = LoadPresent();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.exitCode, 0);
  EXPECT_EQ(outcome.output, kNotFound);

  std::filesystem::create_directory(folder_.File("editor.dat"));
  outcome = LoadPresent();
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.output, kNotFound);
}

// The environment variables a test sets, put back as they were at its end.
class EnvironmentScope {
 public:
  void Set(const char* name, const std::optional<std::string>& value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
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
  std::map<std::string, std::optional<std::string>> saved_;
};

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
  const std::string previousInstall = InstalledDataFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(root)) std::filesystem::remove_all(entry.path());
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
      folder_.Write(place + "/" + name, SealedCatalogue({{1, 0, place}}));
    }
    if (!c.brokenPlace.empty()) {
      std::filesystem::create_directories(root + "/" + c.brokenPlace);
      folder_.Write(c.brokenPlace + "/EDITOR.DAT", "v1.2\r\n1 0\r\nBroken\r\n");
    }
    Outcome outcome = LoadPresent();
    if (c.expected.ends_with("!!!\n")) {
      EXPECT_EQ(outcome.output, c.expected);
      EXPECT_EQ(outcome.exitCode, 0);
    } else {
      EXPECT_FALSE(outcome.ended) << outcome.output;
      EXPECT_EQ(Catalogue.entries[0].name, c.expected);
    }
  }
  SetInstalledDataFolder(previousInstall);
}

TEST_F(CatalogueTest, FileNameIsFoundWithoutRegardToCase) {
  Outcome outcome = Load(Sealed({{1, 0, "A"}}, "1 0\r\nA\r\n"), "EDITOR.DAT");
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(Catalogue.lastIndex, 1);
}

TEST_F(CatalogueTest, MoreThan101EntriesAllCountButNoneIsStoredBeyondTheTable) {
  std::vector<CatalogueEntry> entries;
  std::string body;
  for (int i = 1; i <= 150; ++i) {
    entries.push_back({static_cast<int16_t>(i), 0, std::string("E").append(std::to_string(i))});
    body.append(std::to_string(i)).append(" 0\r\nE").append(std::to_string(i)).append("\r\n");
  }
  Outcome outcome = Load(Sealed(entries, body));
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(Catalogue.lastIndex, 100);
  ExpectEntry(100, {100, 0, "E100"});
  EXPECT_EQ(CatalogueIndexOf(99, 0), 99);
  EXPECT_EQ(CatalogueIndexOf(120, 0), 0);
  EXPECT_EQ(CatalogueNameOf(120, 0), "Trash");

  // The last entry, far beyond the table, still counts in the sum.
  const std::string last = "150 0\r\nE150\r\n";
  std::string changed = Sealed(entries, body);
  changed.replace(changed.size() - last.size(), last.size(), "151 0\r\nE150\r\n");
  outcome = Load(changed);
  EXPECT_EQ(outcome.output, kFaked);
  EXPECT_EQ(Catalogue.lastIndex, 100);
}

class CatalogueLookupTest : public testing::Test {
 protected:
  void SetUp() override { ResetCatalogue(); }
  void TearDown() override { ResetCatalogue(); }
  static void Fill(const std::vector<CatalogueEntry>& entries) {
    ResetCatalogue();
    for (size_t i = 0; i < entries.size(); ++i) Catalogue.entries[i] = entries[i];
    Catalogue.lastIndex = static_cast<int16_t>(entries.size() - 1);
  }
};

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
    EXPECT_EQ(CatalogueIndexOf(c.low, c.high), c.index);
    EXPECT_EQ(CatalogueNameOf(c.low, c.high), c.name);
  }
}

TEST_F(CatalogueLookupTest, SmallCataloguesExamineNoNames) {
  Fill({{1, 0, "A"}, {2, 0, "B"}});  // lastIndex 1
  EXPECT_EQ(CatalogueIndexOf(1, 0), 0);
  EXPECT_EQ(CatalogueIndexOf(2, 0), 0);
  EXPECT_EQ(CatalogueNameOf(1, 0), "Trash");
  EXPECT_EQ(CatalogueNameOf(2, 0), "Trash");
  Fill({{1, 0, "A"}});  // lastIndex 0
  EXPECT_EQ(CatalogueIndexOf(1, 0), 0);
  EXPECT_EQ(CatalogueNameOf(1, 0), "Trash");
  ResetCatalogue();
  EXPECT_EQ(CatalogueIndexOf(0, 0), 0);
  EXPECT_EQ(CatalogueNameOf(0, 0), "Trash");
}

TEST_F(CatalogueLookupTest, LookupsStayInsideTheTable) {
  Fill({{0, 0, "Trash"}});
  Catalogue.entries[100] = {5, 0, "Hundred"};
  Catalogue.lastIndex = 32767;
  EXPECT_EQ(CatalogueIndexOf(5, 0), 100);
  EXPECT_EQ(CatalogueNameOf(5, 0), "Hundred");
  EXPECT_EQ(CatalogueIndexOf(6, 0), 0);
  EXPECT_EQ(CatalogueNameOf(6, 0), "Trash");
}

// The delivered file.

std::string DeliveredBytes() { return ReadFileBytes(std::string(QUILLMAP_DATA_DIR) + "/EDITOR.DAT"); }

// DOOM's thing types for entries 1 to 81, in the picker's order.
const int kDeliveredTypes[81] = {
    1,    2,    3,    4,    11,   14,   3004, 9,    3001, 3002, 58,   3006, 3005, 3003, 16,   7,    10,
    15,   18,   19,   20,   21,   22,   24,   25,   27,   29,   2005, 2001, 2002, 2003, 2004, 2006, 2007,
    2048, 2008, 2049, 2010, 2046, 2047, 17,   8,    2014, 2011, 2012, 2015, 2018, 2019, 5,    6,    13,
    40,   39,   38,   2013, 2022, 2023, 2024, 2025, 2026, 2045, 2035, 2028, 34,   35,   44,   45,   46,
    55,   56,   57,   48,   30,   31,   32,   33,   36,   37,   43,   47,   54,
};

TEST_F(CatalogueTest, DeliveredFilePassesAndEveryListedEntryIsFound) {
  const std::string bytes = DeliveredBytes();
  Outcome outcome = Load(bytes, "EDITOR.DAT");
  ASSERT_FALSE(outcome.ended) << outcome.output;
  EXPECT_EQ(outcome.output, "");
  ASSERT_EQ(Catalogue.lastIndex, 82);
  ExpectEntry(0, {0, 0, "Trash"});
  ExpectEntry(82, {0, 0, ""});
  for (int i = 1; i <= 81; ++i) {
    const CatalogueEntry& entry = Catalogue.entries[i];
    SCOPED_TRACE(entry.name);
    EXPECT_GE(entry.typeLowValue, 0);
    EXPECT_LE(entry.typeLowValue, 255);
    EXPECT_GE(entry.typeHighValue, 0);
    EXPECT_LE(entry.typeHighValue, 255);
    EXPECT_EQ(entry.typeLowValue + 256 * entry.typeHighValue, kDeliveredTypes[i - 1]);
    EXPECT_FALSE(entry.name.empty());
    EXPECT_LE(entry.name.size(), 16u);
    EXPECT_EQ(CatalogueIndexOf(entry.typeLowValue, entry.typeHighValue), i);
    EXPECT_EQ(CatalogueNameOf(entry.typeLowValue, entry.typeHighValue), entry.name);
  }
  EXPECT_EQ(CatalogueNameOf(0, 0), "Trash");
}

TEST_F(CatalogueTest, DeliveredFileHasCrLfLineEndsAndNothingAfterTheLast) {
  const std::string bytes = DeliveredBytes();
  EXPECT_TRUE(bytes.starts_with("V1.2\r\n"));
  EXPECT_TRUE(bytes.ends_with("\r\n0 0\r\n\r\n"));
  EXPECT_EQ(bytes.find('\x1a'), std::string::npos);
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR at " << i;
    }
    if (bytes[i] == '\n') {
      EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "LF at " << i;
    }
  }
}

TEST_F(CatalogueTest, ChangingAnyNumberOfTheDeliveredFileByOneIsFaked) {
  const std::string bytes = DeliveredBytes();
  std::vector<std::string> lines;
  for (size_t from = 0, at; (at = bytes.find("\r\n", from)) != std::string::npos; from = at + 2) {
    lines.push_back(bytes.substr(from, at - from));
  }
  ASSERT_EQ(lines.size(), 1u + 2u * 83u);
  int changes = 0;
  for (size_t line = 1; line < lines.size(); line += 2) {
    const size_t blank = lines[line].find(' ');
    ASSERT_NE(blank, std::string::npos);
    const int numbers[2] = {std::stoi(lines[line].substr(0, blank)), std::stoi(lines[line].substr(blank + 1))};
    for (int which = 0; which < 2; ++which) {
      for (int delta : {-1, 1}) {
        int changed[2] = {numbers[0], numbers[1]};
        changed[which] += delta;
        std::vector<std::string> edited = lines;
        edited[line] = std::to_string(changed[0]) + " " + std::to_string(changed[1]);
        std::string file;
        for (const std::string& text : edited) file += text + "\r\n";
        SCOPED_TRACE(edited[line] + " for " + lines[line + 1]);
        Outcome outcome = Load(file, "EDITOR.DAT");
        EXPECT_TRUE(outcome.ended);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.output, kFaked);
        ++changes;
      }
    }
  }
  EXPECT_EQ(changes, 83 * 4);
}

TEST_F(CatalogueTest, OneMoreLineEndAfterTheDeliveredFileNegatesTheSum) {
  Outcome outcome = Load(DeliveredBytes() + "\r\n", "EDITOR.DAT");
  EXPECT_EQ(outcome.output, kFaked);
  EXPECT_EQ(Catalogue.lastIndex, 83);
  ExpectEntry(83, {0, 0, ""});
}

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
  EXPECT_EQ(NextIntegrityValue(0, {-1, 1, ""}), 0xFFFE);
}
}  // namespace

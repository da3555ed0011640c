// Faults and bad input on the whole program: failed writes during a write-back,
// cut and malformed game files, hostile catalogues, broken console input. Each
// must end in order, and the game file must hold old or new records, never a mix.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "catalogue/catalogue.h"
#include "platform/binfile.h"
#include "platform/testing/faults.h"
#include "platform/graph.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"

namespace {
// Thing 1 dropped at (300, 200), thing 2 at (320, 220).
const std::string kMovedThing1 = ThingBytes({1396, -3176, 90, 3001, 0x0C04});
// A move keeps angle, type and flags and replaces the position. At 8 map units a pixel, the 20
// columns and 20 rows between the two drops give 1396 + 160 = 1556 and -3176 - 160 = -3336; map y
// falls as the screen row grows.
const std::string kMovedThing2 = ThingBytes({1556, -3336, 180, 3004, 0x0102});

// Moves thing 1, then thing 2, then ESC.
std::vector<ScriptEvent> TwoMoves() {
  std::vector<ScriptEvent> script;
  // Each move is two clicks with button 0, the first picking the thing up and the second dropping
  // it. The drop is what writes the record, so the script makes two write-backs.
  ClickOn(script, 500, 260, kRow, 0);
  ClickOn(script, 1500, 300, 200, 0);
  ClickOn(script, 2500, 270, kRow, 0);
  ClickOn(script, 3500, 320, 220, 0);
  script.push_back(KeyAt(5000, 27));
  return script;
}

// True when the console's last line is the report of exactly this code. The " at " after the
// number keeps code 10 from matching a report of 100, and the only line end from the report
// onwards must be the final character, so nothing may follow it.
bool EndsWithReport(const std::string& console, int code) {
  const std::string report = "Runtime error " + std::to_string(code) + " at ";
  const size_t at = console.rfind(report);
  return at != std::string::npos && console.ends_with(".\n") && console.find('\n', at) == console.size() - 1;
}

class FaultsTest : public E1M1SceneTest {
 protected:
  void TearDown() override {
    // A test that stops half-way can leave a fault armed, so it is cleared before the scene is
    // torn down.
    InjectWriteFault(0, 0);
    E1M1SceneTest::TearDown();
  }

  // The program ended with the report of this code after leaving graphics mode.
  void ExpectReportAfterGraphics(const ProgramResult& result, int code) const {
    EXPECT_EQ(result.exitCode, code) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
    EXPECT_TRUE(EndsWithReport(result.console, code)) << result.console;
    // The match runs from the prompt straight into the report, so output in between makes it fail.
    EXPECT_NE(result.console.find("and which Level (1-9) ? \nRuntime error "), std::string::npos)
        << "nothing but the report after the prompt: " << result.console;
    EXPECT_FALSE(GraphicsActive());
    EXPECT_FALSE(ScriptWindowOpen()) << "the window is closed before the report";
  }
};

TEST_F(FaultsTest, AFailedWriteBackEndsWithTheReportAndLeavesOldOrNewRecords) {
  struct Case {
    std::string name;
    // TwoMoves writes back once per drop, so 1 hits the move of thing 1 and 2 the move of thing 2.
    int countdown;  // which write-back's system write fails
    int error;
    int shortBytes;  // bytes moved before the error
    int exitCode;
  };
  std::vector<Case> cases = {
      {"no space", 1, ENOSPC, 0, 101},
      {"no space at the second edit", 2, ENOSPC, 0, 101},
      {"I/O error", 1, EIO, 0, EIO},
      {"I/O error after 4 bytes of the second edit", 2, EIO, 4, EIO},
      {"file too large", 1, EFBIG, 0, 101},
  };
  // A thing record has 10 bytes, so 1 to 9 are all the lengths at which a write can stop inside
  // it. The bytes already moved must be put back, because the file is expected to equal the
  // original.
  for (int moved = 1; moved <= 9; ++moved) {
    cases.push_back({"short write of " + std::to_string(moved) + " bytes", 1, ENOSPC, moved, 101});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("doom.wad", original);
    // Armed after the game file is restored, so that the countdown begins with the program's own
    // writes, and disarmed after the run so that the next round starts without it.
    InjectWriteFault(c.countdown, c.error, c.shortBytes);
    ProgramResult result = RunProgram("1\n1\n", TwoMoves());
    InjectWriteFault(0, 0);
    ExpectReportAfterGraphics(result, c.exitCode);
    // The report has to name the record code, which ties the failure to the write-back and not to
    // some other step.
    EXPECT_NE(result.console.find(" at wad/records.cpp:"), std::string::npos) << result.console;
    // Every completed edit is kept; the failed one leaves its record as it was.
    const std::string expected = c.countdown == 1 ? original : OriginalWith({{1, kMovedThing1}});
    EXPECT_TRUE(folder.Read("doom.wad") == expected) << "the file is not old records plus completed edits";
  }
}

TEST_F(FaultsTest, WithoutAFaultBothEditsReachTheFile) {
  // The baseline of the table above: the same script, no fault.
  ProgramResult result = RunProgram("1\n1\n", TwoMoves());
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_TRUE(folder.Read("doom.wad") == OriginalWith({{1, kMovedThing1}, {2, kMovedThing2}}));
}

// A level whose directory comes before its lumps, and whose lumps are stored in
// the order the start-up reads them (VERTEXES, LINEDEFS, THINGS), so a cut
// anywhere inside a lump is met first while reading that very lump.
struct CutLevel {
  std::string bytes;
  // Offsets from the start of the file, from which the cut lengths are worked out.
  int32_t directory, vertexes, linedefs, things;
};

CutLevel DirectoryFirstLevel() {
  const std::string vertexes = VertexesLump(kSceneVertices);
  const std::string linedefs = LinedefsLump(kSceneLinedefs);
  const std::string things = ThingsLump(kSceneThings);
  constexpr int32_t kEntries = 7;
  CutLevel level;
  level.directory = 12;
  // The 12-byte header is followed by seven entries of 16 bytes, so VERTEXES starts at 12 + 112 =
  // 124. The constant must match the number of entries joined below, or the positions in the
  // directory no longer fit the lumps.
  level.vertexes = level.directory + 16 * kEntries;
  level.linedefs = level.vertexes + static_cast<int32_t>(vertexes.size());
  level.things = level.linedefs + static_cast<int32_t>(linedefs.size());
  const int32_t end = level.things + static_cast<int32_t>(things.size());
  // One directory entry: position and size in 4 bytes each, then the name filled up with NUL bytes
  // to 8, which makes 16.
  auto entry = [](int32_t position, const std::string& name, size_t size = 0) {
    std::string field = name;
    field.resize(8, '\0');
    return Le32(position) + Le32(static_cast<int32_t>(size)) + field;
  };
  // Each lump's entry is followed by one naming where the lump ends.
  level.bytes = "PWAD" + Le32(kEntries) + Le32(level.directory) + entry(0, "E1M1") +
                entry(level.things, "THINGS", things.size()) + entry(end, "T_END") +
                entry(level.linedefs, "LINEDEFS", linedefs.size()) + entry(level.things, "L_END") +
                entry(level.vertexes, "VERTEXES", vertexes.size()) + entry(level.linedefs, "V_END") + vertexes +
                linedefs + things;
  return level;
}

TEST_F(FaultsTest, ACutGameFileEndsWithReport100AndStaysAsItWas) {
  const CutLevel level = DirectoryFirstLevel();
  {
    // The uncut file opens, shows its things and ends at ESC.
    folder.Write("doom.wad", level.bytes);
    ProgramResult whole = RunProgram("1\n1\n", {KeyAt(1000, 27)});
    ASSERT_EQ(whole.exitCode, 0) << whole.console;
    // Column 261 is the right arm of the cross; its centre at column 260 stays unset and would
    // prove nothing.
    ASSERT_EQ(Frame[kRow][261], 15) << "thing 1 is drawn";
  }
  // The view's fit reads VERTEXES before graphics start; the drawing reads LINEDEFS and THINGS after.
  struct Case {
    const char* name;
    // The number of bytes kept. Things are 10 bytes long, so things + 35 cuts the fourth record
    // and things + 45 the fifth, which is thing 1. A linedef has 14, so linedefs + 14 keeps the
    // first whole and nothing of the second. In the directory, entry 3 is LINEDEFS and its name
    // starts at byte 8, so 3 * 16 + 12 cuts that name in half.
    int32_t length;
    bool inGraphics;  // the cut is met after graphics start
    const char* where;
  } cases[] = {
      {"inside the identification", 3, false, "wad/wad_file.cpp"},
      {"inside the directory offset", 10, false, "wad/wad_file.cpp"},
      {"after the directory offset's third byte", 11, false, "wad/wad_file.cpp"},
      {"inside the marker's entry", level.directory + 5, false, "wad/wad_file.cpp"},
      {"inside the THINGS entry", level.directory + 16 + 9, false, "wad/wad_file.cpp"},
      {"inside the LINEDEFS entry's name", level.directory + 3 * 16 + 12, false, "wad/wad_file.cpp"},
      {"inside the lump position after VERTEXES", level.directory + 6 * 16 + 2, false, "wad/wad_file.cpp"},
      {"inside the last entry's name: the fit finds the lumps cut off", level.directory + 7 * 16 - 1, false,
       "wad/records.cpp"},
      {"inside the first vertex, met by the fit", level.vertexes + 2, false, "wad/records.cpp"},
      {"inside the last vertex, met by the fit", level.linedefs - 1, false, "wad/records.cpp"},
      {"inside the first linedef", level.linedefs + 7, true, "wad/records.cpp"},
      {"at the second linedef", level.linedefs + 14, true, "wad/records.cpp"},
      {"inside THINGS record 1", level.things + 5, true, "wad/records.cpp"},
      {"inside THINGS record 4", level.things + 35, true, "wad/records.cpp"},
      {"inside thing 1", level.things + 45, true, "wad/records.cpp"},
      {"inside the last thing", static_cast<int32_t>(level.bytes.size()) - 1, true, "wad/records.cpp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string cut = level.bytes.substr(0, static_cast<size_t>(c.length));
    folder.Write("doom.wad", cut);
    // The script would move thing 1 if the program got as far as editing. It must end before that,
    // and the unchanged file at the end of the round confirms that no click wrote anything.
    std::vector<ScriptEvent> script;
    ClickOn(script, 500, 260, kRow, 0);
    ClickOn(script, 1500, 300, 200, 0);
    script.push_back(KeyAt(3000, 27));
    ProgramResult result = RunProgram("1\n1\n", script);
    EXPECT_NE(result.console.find(std::string(" at ") + c.where + ":"), std::string::npos) << result.console;
    if (c.inGraphics) {
      ExpectReportAfterGraphics(result, 100);
      // The title is still known after the window has closed, so it tells whether one was ever
      // opened; an empty title means none was.
      EXPECT_EQ(ScriptWindowTitle(), "Quillmap - E1M1") << "the window was opened";
    } else {
      EXPECT_EQ(result.exitCode, 100) << result.console;
      EXPECT_TRUE(EndsWithReport(result.console, 100)) << result.console;
      EXPECT_EQ(ScriptWindowTitle(), "") << "no window was opened";
    }
    EXPECT_TRUE(folder.Read("doom.wad") == cut) << "the cut file was changed";
  }
}

TEST_F(FaultsTest, AGameFileThatCannotBeReadEndsInOrder) {
  struct Case {
    const char* name;
    int exitCode;
    // An empty string stands for a runtime report with the exit code above instead of a message.
    const char* console;  // the end of the console
  } cases[] = {
      {"a directory", kExitFailed, "DOOM.WAD NOT FOUND !!!\n"},
      {"an endless device", kExitFailed, "DOOM.WAD NOT FOUND !!!\n"},
      {"an empty file", 100, ""},
      {"a directory offset beyond the end", 100, ""},
      {"a directory offset at the 32-bit limit", 100, ""},
      {"a negative directory offset", EINVAL, ""},
      {"a level without THINGS before the next level's", 100, ""},
      {"an entry count that ends before the level's VERTEXES", 100, ""},
      {"a huge entry count and no such level", 100, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, because doom.wad can be a directory or a link here and
    // not a plain file to overwrite.
    TempFolder other;
    // The catalogue is a good one, so the game file alone decides how the run ends.
    other.Write("editor.dat", SealedCatalogue(kSceneEntries));
    const std::string name = c.name;
    std::string bytes;
    if (name == "a directory") {
      std::filesystem::create_directory(other.File("doom.wad"));
    } else if (name == "an endless device") {
      // A system without this device skips the case.
      if (!std::filesystem::exists("/dev/zero")) continue;
      std::filesystem::create_symlink("/dev/zero", other.File("doom.wad"));
    } else {
      WadBuilder wad;
      // The next THINGS in the directory belongs to E1M2. Ending with report 100 shows that the
      // search for E1M1's lumps does not take it.
      if (name == "a level without THINGS before the next level's") {
        wad.Lump("E1M1", "")
            .Lump("LINEDEFS", LinedefsLump(kSceneLinedefs))
            .Lump("VERTEXES", VertexesLump(kSceneVertices));
        AddLevel(wad, "E1M2", kSceneThings, kSceneLinedefs, kSceneVertices);
      } else if (name == "a huge entry count and no such level") {
        AddLevel(wad, "E1M2", kSceneThings, kSceneLinedefs, kSceneVertices);
      } else {
        AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
      }
      if (name == "a directory offset beyond the end") wad.HeaderDirectoryOffset(1 << 20);
      // Adding one 16-byte entry to this offset already passes the largest 32-bit number, so
      // reading the directory must not wrap round to a negative position.
      if (name == "a directory offset at the 32-bit limit") wad.HeaderDirectoryOffset(INT32_MAX - 10);
      if (name == "a negative directory offset") wad.HeaderDirectoryOffset(INT32_MIN + 12);
      // The header offsets are set before Build, while the entry counts below are replaced in the
      // finished bytes. An empty file keeps its empty string.
      if (name != "an empty file") bytes = wad.Build();
      // Bytes 4 to 7 of the header hold the entry count. Only the count changes; the directory
      // behind it stays whole.
      if (name == "an entry count that ends before the level's VERTEXES") bytes.replace(4, 4, Le32(4));
      // The count promises far more entries than the file holds, so the search for E1M1 has to
      // stop at the end of the file with report 100.
      if (name == "a huge entry count and no such level") bytes.replace(4, 4, Le32(INT32_MAX));
      other.Write("doom.wad", bytes);
    }
    ProgramResult result = RunProgram("1\n1\n", {KeyAt(1000, 27)});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
    if (*c.console == '\0') {
      EXPECT_TRUE(EndsWithReport(result.console, c.exitCode)) << result.console;
      // Read back only here: the other branch has a directory and an endless device, which offer
      // no bytes to compare.
      EXPECT_TRUE(other.Read("doom.wad") == bytes);
    } else {
      EXPECT_TRUE(result.console.ends_with(c.console)) << result.console;
    }
    EXPECT_EQ(ScriptWindowTitle(), "") << "no window was opened";
  }
}

// Deterministic bytes of every value, 26 (the text end) left out.
std::string NoiseBytes(size_t count) {
  std::string bytes;
  uint32_t state = 12345;
  while (bytes.size() < count) {
    // A linear congruential step; unsigned arithmetic wraps at 32 bits by rule, so each run yields
    // the same bytes. The top byte is taken because the low bits of such a generator repeat after
    // short periods.
    state = state * 1103515245 + 12345;
    const auto byte = static_cast<char>(state >> 24);
    // A dropped byte is not counted, so the loop goes on until exactly count bytes are kept.
    if (byte != 26) bytes += byte;
  }
  return bytes;
}

TEST_F(FaultsTest, HostileCataloguesEndInOrderOrLoad) {
  std::vector<CatalogueEntry> thousands;
  for (int i = 0; i < 5000; ++i) {
    // The pair differs for each i, as the second number grows when the first starts again: entry
    // 4999 is (135, 19), from 19 * 256 + 135.
    thousands.push_back({static_cast<int16_t>(i % 256), static_cast<int16_t>(i / 256), "Entry " + std::to_string(i)});
  }
  std::vector<CatalogueEntry> longName = kSceneEntries;
  longName[1].name = std::string(1 << 20, 'N');
  std::vector<CatalogueEntry> binaryNames = kSceneEntries;
  // The length is given because the first byte is NUL, at which a plain literal would end.
  binaryNames[1].name = std::string("\0\x01\x7f\x80\xff\x1b", 6) + NoiseBytes(200);
  for (char& c : binaryNames[1].name) {
    // A carriage return is part of the catalogue's line end, so it is replaced to keep the name on
    // one line. Line feeds from the noise stay in.
    if (c == '\r') c = 'r';
  }

  enum End { kLoaded, kMessage, kReport106 };
  struct Case {
    const char* name;
    // Numbers are read with 32 bits and kept with 16, as the entries listed beside the limit case
    // show: 2147483647 is 0x7FFFFFFF, whose low half 0xFFFF is -1, and -2147483648 has a low half
    // of 0. One step beyond either limit is refused with report 106.
    std::string text;
    End end;
    const char* message = "";
  } cases[] = {
      {"a name line of a mebibyte", SealedCatalogue(longName), kLoaded},
      {"a mebibyte of blanks before a number",
       SealedCatalogueText(std::string(1 << 20, ' ') + "185 11\r\nImp\r\n", {{185, 11, "Imp"}}), kLoaded},
      {"no line end at all", "V1.2" + std::string(1 << 20, 'A'), kMessage, "WRONG EDITOR.DAT VERSION !!!\n"},
      {"line feeds only", "V1.2\n185 11\nImp\n", kMessage, "WRONG EDITOR.DAT VERSION !!!\n"},
      {"no line end after the version", "V1.2\r\n185 11 " + std::string(1 << 20, 'x'), kMessage,
       "SOMEONE FAKED EDITOR.DAT !!!\n"},
      {"more than 16 MiB", std::string(17 << 20, 'A'), kMessage, "EDITOR.DAT NOT FOUND !!!\n"},
      {"five thousand entries", SealedCatalogue(thousands), kLoaded},
      {"numbers at the 32-bit limits",
       SealedCatalogueText("185 11\r\nImp\r\n2147483647 -2147483648\r\nEdge\r\n$7FFFFFFF -$80000000\r\nHex edge\r\n",
                  {{185, 11, "Imp"}, {-1, 0, "Edge"}, {-1, 0, "Hex edge"}}),
       kLoaded},
      {"one above the limit", SealedCatalogueText("2147483648 0\r\nOver\r\n", {}), kReport106},
      {"one below the limit", SealedCatalogueText("0 -2147483649\r\nUnder\r\n", {}), kReport106},
      {"a hexadecimal number beyond 32 bits", SealedCatalogueText("$100000000 0\r\nOver\r\n", {}), kReport106},
      {"binary bytes in names", SealedCatalogue(binaryNames), kLoaded},
      {"binary bytes after the version", "V1.2\r\n" + NoiseBytes(4096), kReport106},
      {"binary bytes from the start", NoiseBytes(4096), kMessage, "WRONG EDITOR.DAT VERSION !!!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both files are written again each round, since a case that loads retypes thing 1 in the game
    // file.
    folder.Write("doom.wad", original);
    folder.Write("editor.dat", c.text);
    // Hover over thing 1, open the picker and choose the first name, then ESC.
    std::vector<ScriptEvent> script;
    ClickOn(script, 500, 260, kRow, 1);
    ClickOn(script, 1500, 110, 108, 0);
    script.push_back(KeyAt(3000, 27));
    ProgramResult result = RunProgram("1\n1\n", script);
    // Whatever the catalogue holds, the program has to end by itself and not wait for more events
    // than the script has.
    EXPECT_FALSE(result.scriptExhausted);
    switch (c.end) {
      case kLoaded:
        EXPECT_EQ(result.exitCode, 0) << result.console;
        EXPECT_NE(result.console.find("Thank you for using Quillmap."), std::string::npos) << result.console;
        // The click chooses entry 1, so at least that one must have been loaded.
        EXPECT_GE(Catalogue().lastIndex, 1);
        EXPECT_LT(Catalogue().lastIndex, kMostCatalogueEntries);
        // The name of a mebibyte must come out cut to 255 bytes or fewer.
        for (int i = 0; i <= Catalogue().lastIndex; ++i) EXPECT_LE(Catalogue().entries[i].name.size(), 255u);
        // The retype wrote entry 1's type into thing 1 and nothing else changed.
        ExpectOnlyRecordsChanged({1});
        break;
      case kMessage:
        EXPECT_EQ(result.exitCode, kExitFailed);
        // The whole console is compared, so the program must stop on the catalogue before it asks
        // for an episode.
        EXPECT_EQ(result.console, c.message);
        EXPECT_TRUE(folder.Read("doom.wad") == original);
        break;
      case kReport106:
        EXPECT_EQ(result.exitCode, 106) << result.console;
        EXPECT_TRUE(EndsWithReport(result.console, 106)) << result.console;
        EXPECT_TRUE(folder.Read("doom.wad") == original);
        break;
    }
  }
}

TEST_F(FaultsTest, ConsoleInputThatEndsEarlyOrHoldsBinaryBytesEndsInOrder) {
  struct Case {
    const char* name;
    // Inputs with a NUL byte are given with their length, since the literal would otherwise end
    // there. The mebibyte of nines is expected to end like the refused answers, with 100 at the
    // end of the input, and not with the 106 of text that is no number. What follows a blank after
    // a good answer is ignored up to the line end, so that case runs normally.
    std::string input;
    int exitCode;
  } cases[] = {
      {"no input", "", 100},
      {"only blanks and line ends", " \t\n\n\r\n", 100},
      {"ends after the episode", "1\n", 100},
      {"no line end after the level", "1\n1", 0},
      {"refused answers until the end", [] {
         std::string many;
         // Each 0 is refused and the question asked again, until the input runs out after 10000
         // answers.
         for (int i = 0; i < 10000; ++i) many += "0\n";
         return many;
       }(), 100},
      {"a mebibyte of digits", std::string(1 << 20, '9') + "\n", 100},
      {"a NUL byte", std::string("\0\n1\n1\n", 6), 106},
      {"bytes above 127", "1\n\xff\xfe\n", 106},
      {"an escape sequence", "\x1b[A\n1\n", 106},
      {"binary bytes after the answer", std::string("1 \0\xff\x01\n1\n", 9), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folder.Write("doom.wad", original);
    ProgramResult result = RunProgram(c.input, {KeyAt(1000, 27)});
    EXPECT_EQ(result.exitCode, c.exitCode) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
    if (c.exitCode == 0) {
      EXPECT_TRUE(result.console.ends_with("Quillmap was written by the Quillmap developers.\n\n")) << result.console;
    } else {
      EXPECT_TRUE(EndsWithReport(result.console, c.exitCode)) << result.console;
      // Bad console input ends the program before any window is opened.
      EXPECT_EQ(ScriptWindowTitle(), "");
    }
    EXPECT_TRUE(folder.Read("doom.wad") == original);
  }
}
}  // namespace

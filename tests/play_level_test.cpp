// F9 through the whole program, with a stand-in engine on the PATH that records
// how it was started: an IWAD under its game's name, a PWAD over an IWAD, the
// notices, and a game file left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "editor/play_level.h"
#include "platform/crt.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/scoped_variable.h"
#include "support/wad_builder.h"
#include "wad/wad_file.h"

namespace {
namespace fs = std::filesystem;

class PlayLevelTest : public E1M1SceneTest {
 protected:
  void SetUp() override {
    E1M1SceneTest::SetUp();
    fs::create_directories(bin);
    fs::create_directories(iwads);
    fs::create_directories(temporary);
  }
  void TearDown() override {
    fs::remove_all(bin);
    fs::remove_all(iwads);
    fs::remove_all(temporary);
    fs::remove(record);
    E1M1SceneTest::TearDown();
  }

  // The stand-in records its arguments, one a line, then where its -iwad links
  // to and the mode of the link's folder; it ends with the exit code given.
  void StandInEngine(int exitCode) const {
    const std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record +
                               "'\nif [ -L \"$2\" ]; then readlink \"$2\" >> '" + record + "'; stat -c %a \"$(dirname \"$2\")\" >> '" +
                               record + "'; fi\nexit " + std::to_string(exitCode) + "\n";
    WriteFileBytes(bin + "/chocolate-doom", script);
    fs::permissions(bin + "/chocolate-doom", fs::perms::owner_all);
  }

  // The level opened with the answers, F9 at 1 s with the pointer resting on empty floor, ESC at 3 s.
  ProgramResult PlayWith(const std::string& answers) const {
    std::vector<ScriptEvent> script = {MoveAt(500, 400, 400)};
    ExtendedKeyAt(script, 1000, kF9ScanCode);
    script.push_back(KeyAt(3000, kEscapeKey));
    return RunProgram(answers, script);
  }

  std::vector<std::string> Recorded() const {
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(record);
    for (size_t at = 0; (at = text.find('\n')) != std::string::npos; text.erase(0, at + 1)) lines.push_back(text.substr(0, at));
    return lines;
  }

  const std::string bin = folder.path() + "-bin";
  const std::string iwads = folder.path() + "-iwads";
  const std::string temporary = folder.path() + "-tmp";
  const std::string record = folder.path() + "-record";
  ScopedVariable path{"PATH", bin + ":/usr/bin:/bin"};
  ScopedVariable tmpdir{"TMPDIR", temporary};
  ScopedVariable wadDir{"DOOMWADDIR", iwads};
  ScopedVariable wadPath{"DOOMWADPATH", std::nullopt};
};

TEST_F(PlayLevelTest, AnIwadIsPlayedUnderItsGamesNameThroughAPrivateLink) {
  // Doom II's levels in a file called doom.wad: by its name the engine would take it for DOOM.
  WadBuilder wad;
  AddLevel(wad, "MAP07", kSceneThings, kSceneLinedefs, kSceneVertices);
  std::string bytes = wad.Build();
  bytes.replace(0, 4, "IWAD");
  folder.Write("doom.wad", bytes);
  folder.Write("editor2.dat", SealedCatalogue(kSceneEntries, kDoomTwoIntegrityExpected));
  StandInEngine(0);

  const ProgramResult result = PlayWith("7\n");
  ASSERT_EQ(result.exitCode, 0) << result.console;
  const std::vector<std::string> got = Recorded();
  ASSERT_EQ(got.size(), 9u) << result.console;
  EXPECT_EQ(got[0], "-iwad");
  EXPECT_EQ(fs::path(got[1]).filename(), "doom2.wad");
  EXPECT_EQ(fs::path(got[1]).parent_path().parent_path(), fs::path(temporary));
  EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.begin() + 7),
            (std::vector<std::string>{"-warp", "7", "-skill", "4", "-window"}));
  EXPECT_EQ(got[7], fs::canonical(folder.File("doom.wad")).string());
  EXPECT_EQ(got[8], "700");
  EXPECT_TRUE(fs::is_empty(temporary)) << "the link and its folder are gone";
  EXPECT_EQ(folder.Read("doom.wad"), bytes);
  EXPECT_EQ(Session().hover.label, "nothing");
}

TEST_F(PlayLevelTest, APwadGoesOverAnIwadOfItsGameAndAFailedGameIsNoticed) {
  WriteFileBytes(iwads + "/FREEDOOM1.WAD", "IWAD");
  StandInEngine(3);

  const ProgramResult result = PlayWith("1\n1\n");
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(Recorded(), (std::vector<std::string>{"-iwad", iwads + "/FREEDOOM1.WAD", "-file",
                                                   fs::canonical(folder.File("doom.wad")).string(), "-warp", "1", "1",
                                                   "-skill", "4", "-window"}));
  EXPECT_EQ(Session().hover.label, "the game ended (exit 3)");
  EXPECT_EQ(folder.Read("doom.wad"), original);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder.path())) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"doom.wad", "editor.dat"})) << "nothing beside the game file";
}

TEST_F(PlayLevelTest, WithoutTheEngineOrAnIwadANoticeSaysWhichIsMissing) {
  const ProgramResult result = PlayWith("1\n1\n");
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(Session().hover.label, "chocolate-doom is not on the PATH");

  // The system's own folder may hold a Freedoom IWAD, so the search is given one that holds none.
  StandInEngine(0);
  OpenWad(Level());
  EXPECT_EQ(PlayLevel(Level(), "E1M1", {iwads}), "no DOOM IWAD for this PWAD");
  EXPECT_EQ(PlayLevel(Level(), "MAP07", {iwads}), "no DOOM II IWAD for this PWAD");
  EXPECT_FALSE(fs::exists(record)) << "the engine was not started";
}

TEST(IwadSearchTest, FoldersInOrderAndTheNamesOfTheLevelsGame) {
  TempFolder folder;
  fs::create_directories(folder.File("first"));
  fs::create_directories(folder.File("second"));
  folder.Write("first/doom1.wad", "IWAD");  // the shareware file takes no PWAD
  folder.Write("first/tnt.wad", "IWAD");
  folder.Write("second/doom.wad", "IWAD");
  folder.Write("second/doom2.wad", "IWAD");
  const std::vector<std::string> folders = {folder.File("first"), folder.File("second")};
  EXPECT_EQ(FindIwadFor("MAP01", folders), folder.File("first/tnt.wad"));
  EXPECT_EQ(FindIwadFor("E2M3", folders), folder.File("second/doom.wad"));
  EXPECT_EQ(FindIwadFor("E2M3", {folder.File("first")}), "");

  ScopedVariable wadDir("DOOMWADDIR", "/a");
  ScopedVariable wadPath("DOOMWADPATH", "/b::/c");
  EXPECT_EQ(IwadFolders(), (std::vector<std::string>{"/a", "/b", "/c", "/usr/share/games/doom"}));
  EXPECT_EQ(LevelArguments("MAP32"), (std::vector<std::string>{"-warp", "32", "-skill", "4", "-window"}));
  EXPECT_EQ(LevelArguments("E4M9"), (std::vector<std::string>{"-warp", "4", "9", "-skill", "4", "-window"}));
}
}  // namespace

// The game file QUILLMAP_WAD names, and the exit code of every end of the
// program's own: failures told in its own words end with 1, the user's ends with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "history/journal.h"
#include "mapview/view.h"
#include "platform/process.h"
#include "support/capture.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/scoped_variable.h"
#include "support/wad_builder.h"

namespace {
namespace fs = std::filesystem;
using GameFileTest = E1M1SceneTest;

const std::string kThanks = "Thank you for using Quillmap.\n\nQuillmap was written by the Quillmap developers.\n\n";
const std::string kUsage = "Have fun....\n\nF1, h or ? in the window lists every key and button; man quillmap tells the rest.\nQUILLMAP_WAD=FILE quillmap opens FILE, an IWAD or a PWAD, instead of doom.wad.\n\n";

TEST_F(GameFileTest, EachEndGivesItsCode) {
  struct Case {
    const char* what;
    std::string catalogue;    // editor.dat's bytes; none when empty
    const char* gameFile;     // doom.wad: "scene", "none" or "unwritable"
    std::vector<std::string> arguments;
    std::vector<ScriptEvent> script;
    int exitCode;
    std::string consoleEnd;
  } cases[] = {
      {"editor.dat missing", "", "scene", {}, {}, 1, "EDITOR.DAT NOT FOUND !!!\n"},
      {"editor.dat of another version", "V1.3\r\n", "scene", {}, {}, 1, "WRONG EDITOR.DAT VERSION !!!\n"},
      {"editor.dat faked", "V1.2\r\n1 0\r\nA\r\n", "scene", {}, {}, 1, "SOMEONE FAKED EDITOR.DAT !!!\n"},
      {"doom.wad missing", SealedCatalogue(kSceneEntries), "none", {}, {}, 1, "DOOM.WAD NOT FOUND !!!\n"},
      {"doom.wad not writable", SealedCatalogue(kSceneEntries), "unwritable", {}, {}, 1, "DOOM.WAD NOT FOUND !!!\n"},
      {"the usage screen", SealedCatalogue(kSceneEntries), "scene", {"-h"}, {}, 0, kUsage},
      {"ESC", SealedCatalogue(kSceneEntries), "scene", {}, {KeyAt(1000, 27)}, 0, kThanks},
      {"the window closed", SealedCatalogue(kSceneEntries), "scene", {}, {CloseAt(1000)}, 0, kThanks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder other;
    if (!c.catalogue.empty()) other.Write("editor.dat", c.catalogue);
    const std::string gameFile = c.gameFile;
    if (gameFile == "scene") other.Write("doom.wad", original);
    // A sysfs attribute without a store operation cannot be opened for writing, even by root.
    if (gameFile == "unwritable") fs::create_symlink("/sys/kernel/uevent_seqnum", other.File("doom.wad"));
    const ProgramResult result = RunProgram("1\n1\n", c.script, c.arguments);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.console;
    EXPECT_TRUE(result.console.ends_with(c.consoleEnd)) << result.console;
    ResetSystem();
  }

  // No level code the prompts give lacks a row; one that did would end so.
  ConsoleCapture console("", true);
  EXPECT_EQ(ExitCodeOf([] { SelectLevel(View().current, 50); }), 1);
  EXPECT_TRUE(console.Output().ends_with("ERROR 1 !!! Please report !!!\n"));
}

TEST_F(GameFileTest, AFileElsewhereIsOpenedEditedAndJournaled) {
  // doom.wad in the current folder stays as it is; the file named is edited.
  const std::string maps = folder.path() + "-maps";
  fs::create_directories(maps);
  const std::string named = maps + "/mymap.wad";
  WriteFileBytes(named, original);
  ScopedVariable wad("QUILLMAP_WAD", named);

  std::vector<ScriptEvent> move;
  ClickOn(move, 500, 260, kRow, 0);
  ClickOn(move, 1500, 300, 200, 0);
  move.push_back(KeyAt(2500, 27));
  const ProgramResult edit = RunProgram("1\n1\n", move);
  ASSERT_EQ(edit.exitCode, 0) << edit.console;
  const std::string moved = ReadFileBytes(named);
  EXPECT_NE(moved, original);
  EXPECT_EQ(moved.substr(0, static_cast<size_t>(ThingRecordOffset(thingsStart, 1))),
            original.substr(0, static_cast<size_t>(ThingRecordOffset(thingsStart, 1))));
  EXPECT_EQ(folder.Read("doom.wad"), original);
  EXPECT_TRUE(fs::exists(folder.JournalFolder() + "/" + JournalFileName(fs::canonical(named).string())));
  ResetSystem();

  // A later run undoes it from the journal.
  const ProgramResult undo = RunProgram("1\n1\n", {KeyAt(1000, 'u'), KeyAt(2000, 27)});
  ASSERT_EQ(undo.exitCode, 0) << undo.console;
  EXPECT_EQ(ReadFileBytes(named), original);
  ResetSystem();

  ScopedVariable missing("QUILLMAP_WAD", "maps/none.wad");
  const ProgramResult none = RunProgram("1\n1\n", {KeyAt(1000, 27)});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.console, "maps/none.wad NOT FOUND !!!\n");
  fs::remove_all(maps);
}
}  // namespace

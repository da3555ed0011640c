// The whole program while another program changes, cuts or replaces doom.wad:
// every pass sees the file as it stands, and an edit is written only into the
// file that was opened, as long as it was.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/edit_loop.h"
#include "platform/graph.h"
#include "wad/wad_file.h"
#include "support/e1m1_scene.h"
#include "support/program_run.h"
#include "support/wad_builder.h"

namespace {
using FileChangesTest = E1M1SceneTest;

std::string RecordBytes(int16_t x, int16_t y, int16_t angle, int16_t type, int16_t flags) {
  return ThingBytes({x, y, angle, type, flags});
}

// Thing 1 picked up at 1000 ms and dropped at (300, 200) at 2000 ms, ESC at 3000 ms.
std::vector<ScriptEvent> MoveOfThingOne() {
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 260, kRow, 0);
  ClickOn(script, 1500, 300, 200, 0);
  script.push_back(KeyAt(3000, 27));
  return script;
}

// (300, 200) unprojects to this map point.
constexpr int16_t kDropX = 1396;
constexpr int16_t kDropY = -3176;

TEST_F(FileChangesTest, AnotherWritersAngleAndFlagsAreKeptByAMove) {
  const std::string changed = RecordBytes(MapX(10), -3000, 45, 3001, 0x0304);
  std::vector<ScriptEvent> script = MoveOfThingOne();
  script.push_back(CallAt(1200, [&] { folder.Write("doom.wad", OriginalWith({{1, changed}})); }));
  ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(folder.Read("doom.wad"), OriginalWith({{1, RecordBytes(kDropX, kDropY, 45, 3001, 0x0304)}}));
}

TEST_F(FileChangesTest, AThingAnotherWriterMovedIsFoundAtItsNewPlace) {
  const std::string moved = RecordBytes(MapX(40), -3000, 180, 3004, 0x0102);
  std::vector<ScriptEvent> script = {CallAt(300, [&] { folder.Write("doom.wad", OriginalWith({{2, moved}})); }),
                                     MoveAt(1000, 290, kRow), KeyAt(2000, 27)};
  ProgramResult result = RunProgram("1\n1\n", script);
  ASSERT_EQ(result.exitCode, 0) << result.console;
  EXPECT_EQ(Session().hover.label, "Former human 180 2");
}

TEST_F(FileChangesTest, AnEditIntoAFileCutOrReplacedIsRefusedAndNothingIsWritten) {
  std::string otherLevel;
  {
    WadBuilder wad;
    wad.Gap(100);
    AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
    otherLevel = wad.Build();
  }
  // The lumps stay whole; the directory after them is cut off.
  const std::string cut = original.substr(0, original.size() - 40);
  struct Case {
    const char* what;
    std::function<void()> change;
    int exitCode;
    std::string lastLine;
    std::string fileAfter;
    std::string openedAfter;  // the file the program opened, under its second name
  } cases[] = {
      {"cut short inside the directory", [&] { folder.Write("doom.wad", cut); }, 100,
       "Runtime error 100 at wad/wad_file.cpp:", cut, cut},
      {"replaced in place by a file whose level lies elsewhere", [&] { folder.Write("doom.wad", otherLevel); },
       kExitWadChanged, "THE LEVEL'S ENTRIES IN DOOM.WAD HAVE CHANGED, THE EDIT IS NOT WRITTEN !!!",
       otherLevel, otherLevel},
      {"replaced by a rename",
       [&] {
         folder.Write("new.wad", otherLevel);
         std::filesystem::rename(folder.File("new.wad"), folder.File("doom.wad"));
       },
       kExitWadChanged, "DOOM.WAD WAS REPLACED OR REMOVED, THE EDIT IS NOT WRITTEN !!!", otherLevel, original},
      {"removed", [&] { std::filesystem::remove(folder.File("doom.wad")); }, kExitWadChanged,
       "DOOM.WAD WAS REPLACED OR REMOVED, THE EDIT IS NOT WRITTEN !!!", "", original},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", original);
    std::filesystem::remove(folder.File("opened.wad"));
    // A second name for the file the program opens, to see that it is not written either.
    std::filesystem::create_hard_link(folder.File("doom.wad"), folder.File("opened.wad"));
    std::vector<ScriptEvent> script = MoveOfThingOne();
    script.push_back(CallAt(1200, c.change));
    ProgramResult result = RunProgram("1\n1\n", script);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.console;
    const size_t lastLine = result.console.rfind('\n', result.console.size() - 2) + 1;
    EXPECT_TRUE(result.console.substr(lastLine).starts_with(c.lastLine)) << result.console;
    EXPECT_FALSE(GraphicsActive());
    EXPECT_EQ(folder.Read("doom.wad"), c.fileAfter);
    EXPECT_EQ(folder.Read("opened.wad"), c.openedAfter);
  }
}
}  // namespace

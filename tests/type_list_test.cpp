// The type list narrowed by typed letters and by kind: counted over both
// delivered catalogues, and typed into the whole program's list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/type_filter.h"
#include "mapview/thing_kinds.h"
#include "platform/crt.h"
#include "platform/data_files.h"
#include "platform/graph.h"
#include "support/catalogue_file.h"
#include "support/e1m1_scene.h"
#include "support/picture_lumps.h"
#include "support/program_run.h"
#include "support/wad_builder.h"

namespace {
int KindOf(int32_t type) { return static_cast<int>(KindOfType(static_cast<uint16_t>(type))); }

CatalogueTable Delivered(const char* name) {
  CatalogueTable catalogue;
  SetInstalledDataFolder(QUILLMAP_DATA_DIR);
  LoadCatalogue(catalogue, name);
  return catalogue;
}

TEST(TypeListTest, TypedLettersAndKindsNarrowBothCatalogues) {
  struct Case {
    const char* catalogue;
    const char* query;
    int kind;  // -1: every kind
    size_t left;
    const char* first;  // the name a click on the first place chooses
  } cases[] = {
      {kFirstGameCatalogue, "", -1, 97, "Player 1 start"},
      {kDoomTwoCatalogue, "", -1, 123, "Former human"},
      {kFirstGameCatalogue, "imp", -1, 5, "Imp"},
      {kFirstGameCatalogue, "IMP", -1, 5, "Imp"},
      {kDoomTwoCatalogue, "shot", -1, 2, "Shotgun"},
      {kFirstGameCatalogue, "shot", -1, 1, "Shotgun"},
      {kDoomTwoCatalogue, "e s", -1, 1, "Blue skull key"},
      {kDoomTwoCatalogue, "box", -1, 3, "Box of bullets"},
      {kFirstGameCatalogue, "zz", -1, 0, nullptr},
      {kFirstGameCatalogue, "", static_cast<int>(ThingKind::Monster), 10, "Former human"},
      {kDoomTwoCatalogue, "", static_cast<int>(ThingKind::Monster), 21, "Former human"},
      {kDoomTwoCatalogue, "", static_cast<int>(ThingKind::Key), 6, "Blue keycard"},
      {kDoomTwoCatalogue, "imp", static_cast<int>(ThingKind::Monster), 1, "Imp"},
      {kDoomTwoCatalogue, "imp", static_cast<int>(ThingKind::Decoration), 3, "Impaled human"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.catalogue) + " \"" + c.query + "\" kind " + std::to_string(c.kind));
    const CatalogueTable catalogue = Delivered(c.catalogue);
    const std::vector<int16_t> left = NarrowedEntries(catalogue, c.query, c.kind, KindOf);
    ASSERT_EQ(left.size(), c.left);
    if (c.first != nullptr) {
      EXPECT_EQ(catalogue.entries[static_cast<size_t>(left.front())].name, c.first);
    }
  }
}

// Entry k (1 to names) is "Name k" of type low k, high 20.
std::string NamedCatalogue(int names) {
  std::vector<CatalogueEntry> listed;
  for (int k = 1; k <= names; ++k) listed.push_back({static_cast<int16_t>(k), 20, "Name " + std::to_string(k)});
  std::vector<CatalogueEntry> entries = {SealEntry({}, listed)};
  entries.insert(entries.end(), listed.begin(), listed.end());
  return CatalogueText(entries);
}

constexpr int kImpPictureColour = 4;  // 0xAA0000 in the fixture's palette: red

class TypeListProgramTest : public E1M1SceneTest {
 protected:
  // The scene as an IWAD that holds a picture of the imp, 16 by 8 of red.
  void WriteSceneWithImpPicture() {
    WadBuilder wad;
    AddLevel(wad, "E1M1", kSceneThings, kSceneLinedefs, kSceneVertices);
    const std::vector<std::vector<PostSpec>> columns(16, {{0, std::vector<uint8_t>(8, kImpPictureColour)}});
    wad.Lump("PLAYPAL", GreyPalette({{kImpPictureColour, 0xAA0000}})).Lump("S_START", "");
    wad.Lump("TROOA0", PictureLump(16, 8, columns)).Lump("S_END", "");
    std::string bytes = wad.Build();
    bytes.replace(0, 4, "IWAD");
    folder.Write("doom.wad", bytes);
    original = bytes;
  }

  // The list opened on thing 1 at 1000 ms, the keys typed from 1500 ms 100 ms
  // apart, then, 500 ms on, a left click at (x, y) and ESC; look runs just before
  // the click. Returns the type thing 1 was given.
  int32_t TypeChosen(const std::string& keys, int x, int y, const std::function<void()>& look = [] {}) {
    std::vector<ScriptEvent> script;
    ClickOn(script, 500, 260, kRow, 1);
    uint32_t at = 1500;
    for (char key : keys) script.push_back(KeyAt(at += 100, key));
    script.push_back(MoveAt(at += 100, x, y));
    script.push_back(CallAt(at += 300, look));
    ClickOn(script, at, x, y, 0);
    script.push_back(KeyAt(at + 2000, kEscapeKey));
    const ProgramResult result = RunProgram("1\n1\n", script);
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_FALSE(result.scriptExhausted);
    ExpectOnlyRecordsChanged({1});
    const std::string record = Record(1);
    return static_cast<uint8_t>(record[6]) | static_cast<uint8_t>(record[7]) << 8;
  }
};

int32_t NamedType(int k) { return k + 20 * 256; }

TEST_F(TypeListProgramTest, TypedKeysNarrowTheListAndTheClickChoosesFromWhatIsLeft) {
  struct Case {
    const char* what;
    const char* keys;
    int x, y;
    int32_t type;
  } cases[] = {
      {"\"name 9\" leaves 9 and 90 to 99: the second place is 90", "name 9", 105, 116, NamedType(90)},
      {"case is ignored", "NAME 9", 105, 116, NamedType(90)},
      {"a letter no name holds is not taken", "name 9x", 105, 116, NamedType(90)},
      {"Backspace widens the list again", "name 9\b\b", 105, 116, NamedType(2)},
      {"\"77\" leaves one name", "77", 105, 106, NamedType(77)},
      {"\"1\" leaves 119 names on two pages: the last place of the first", "1", 535, 374, NamedType(161)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    folder.Write("doom.wad", original);
    folder.Write("editor.dat", NamedCatalogue(200));
    EXPECT_EQ(TypeChosen(c.keys, c.x, c.y), c.type);
  }
}

TEST_F(TypeListProgramTest, AClickBelowTheNarrowedListChoosesNothing) {
  folder.Write("editor.dat", NamedCatalogue(100));
  std::vector<ScriptEvent> script;
  ClickOn(script, 500, 260, kRow, 1);
  script.push_back(KeyAt(1500, '7'));
  script.push_back(KeyAt(1600, '7'));
  ClickOn(script, 2000, 105, 116, 0);  // the second place: empty
  ClickOn(script, 3000, 105, 106, 0);
  script.push_back(KeyAt(5000, kEscapeKey));
  ASSERT_EQ(RunProgram("1\n1\n", script).exitCode, 0);
  const std::string record = Record(1);
  EXPECT_EQ(static_cast<uint8_t>(record[6]) | static_cast<uint8_t>(record[7]) << 8, NamedType(77));
}

// The page number stands at y 382 for 100 names; narrowed to 11 it goes, and
// the bottom row shows what was typed.
TEST_F(TypeListProgramTest, TheNarrowedListOnOnePageHasNoPageNumber) {
  folder.Write("editor.dat", NamedCatalogue(100));
  auto rowHasPixels = [](int x1, int x2) {
    int set = 0;
    for (int y = 382; y < 390; ++y) {
      for (int x = x1; x <= x2; ++x) set += Frame[y][x] != Blue;
    }
    return set;
  };
  int numberPixels = -1, typedPixels = -1;
  TypeChosen("name 9", 105, 116, [&] {
    numberPixels = rowHasPixels(480, 536);
    typedPixels = rowHasPixels(104, 200);
  });
  EXPECT_EQ(numberPixels, 0);
  EXPECT_GT(typedPixels, 0);
  int pagedNumberPixels = -1;
  folder.Write("doom.wad", original);
  TypeChosen("\b", 105, 116, [&] { pagedNumberPixels = rowHasPixels(480, 536); });
  EXPECT_GT(pagedNumberPixels, 0) << "all 100 again: two pages";
}

// Tab steps from every kind to the monsters (the imp and the former human) and
// on; the picture box shows the imp's own picture once a key is typed, never before.
TEST_F(TypeListProgramTest, TabStepsThroughTheKindsAndTheBoxShowsThePicture) {
  WriteSceneWithImpPicture();
  auto boxRed = [] {
    int red = 0;
    for (int y = 100; y <= 220; ++y) {
      for (int x = 4; x <= 95; ++x) red += Frame[y][x] == kImpPictureColour;
    }
    return red;
  };
  int redBefore = -1, redAfter = -1;
  EXPECT_EQ(TypeChosen("", 105, 106, [&] { redBefore = boxRed(); }), 3001);
  folder.Write("doom.wad", original);
  EXPECT_EQ(TypeChosen("\t", 105, 116, [&] { redAfter = boxRed(); }), 3004) << "the second monster";
  EXPECT_EQ(redBefore, 0);
  folder.Write("doom.wad", original);
  EXPECT_EQ(TypeChosen("\t", 105, 106, [&] { redAfter = boxRed(); }), 3001);
  EXPECT_EQ(redAfter, 32 * 16) << "shown twice its size";
  folder.Write("doom.wad", original);
  // Monsters, weapons (none: passed over), ..., decorations: the barrel.
  EXPECT_EQ(TypeChosen("\t\t", 105, 106), 2035);
}
}  // namespace

namespace {
// ESC typed in the list is not the list's: it, and the "9" after it, wait until
// a name is chosen, and then ESC ends the program with the retype written.
TEST_F(TypeListProgramTest, EscTypedInTheListActsOnceANameIsChosen) {
  folder.Write("editor.dat", NamedCatalogue(200));
  EXPECT_EQ(TypeChosen("name \x1b" "9", 105, 116), NamedType(2)) << "the 9 after ESC did not narrow the list";
  EXPECT_LT(VirtualNowMs(), 4500u) << "ended by the ESC typed in the list, not by the script's";
  EXPECT_TRUE(KeysQueued()) << "the 9 still waits";
}
}  // namespace

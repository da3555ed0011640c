// The sprite reader, the picture decoder and the 16-colour pictures, on lumps
// built here and on copies of both Freedoom files, each picture checked against
// a decoder of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "mapview/thing_pictures.h"
#include "platform/palette.h"
#include "support/file_bytes.h"
#include "support/picture_lumps.h"
#include "support/temp_folder.h"
#include "support/wad_builder.h"
#include "wad/sprites.h"

namespace {
const std::filesystem::path kSpriteCorpus =
    std::filesystem::path(QUILLMAP_DATA_DIR) / ".." / "tests" / "fuzz" / "corpus" / "sprites";

uint32_t Byte(const std::string& bytes, size_t at) { return static_cast<uint8_t>(bytes.at(at)); }

// The format read on its own terms: each column's posts as (row, index) pairs, -1 elsewhere.
std::vector<int> ReadPictureHere(const std::string& lump, int& width, int& height) {
  width = static_cast<int>(Byte(lump, 0) | Byte(lump, 1) << 8);
  height = static_cast<int>(Byte(lump, 2) | Byte(lump, 3) << 8);
  std::vector<int> pixels(static_cast<size_t>(width * height), -1);
  for (int x = 0; x < width; ++x) {
    const size_t entry = 8 + 4 * static_cast<size_t>(x);
    size_t post =
        Byte(lump, entry) | Byte(lump, entry + 1) << 8 | Byte(lump, entry + 2) << 16 | Byte(lump, entry + 3) << 24;
    while (Byte(lump, post) != 0xFF) {
      const uint32_t top = Byte(lump, post), length = Byte(lump, post + 1);
      for (uint32_t k = 0; k < length; ++k) {
        if (top + k >= static_cast<uint32_t>(height)) continue;
        const size_t at = (top + k) * static_cast<uint32_t>(width) + static_cast<uint32_t>(x);
        pixels[at] = static_cast<int>(Byte(lump, post + 3 + k));
      }
      post += length + 4;
    }
  }
  return pixels;
}

void ExpectDecodedAsHere(const std::string& name, const std::string& lump) {
  SCOPED_TRACE(name);
  DecodedPicture picture;
  ASSERT_EQ(DecodePicture(reinterpret_cast<const uint8_t*>(lump.data()), lump.size(), picture), "");
  int width = 0, height = 0;
  const std::vector<int> expected = ReadPictureHere(lump, width, height);
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), picture.pixels.begin(), picture.pixels.end()));
}

TEST(PicturesTest, ABuiltLumpDecodesAsTheTestsOwnReading) {
  const std::string lump = PictureLump(4, 6,
                                       {{{0, {1, 2, 3}}, {4, {4, 5}}},  // two posts, a gap between
                                        {},                            // an empty column
                                        {{2, {255}}},
                                        {{0, {7, 7, 7, 7, 7, 7}}}},
                                       -3, 40);
  ExpectDecodedAsHere("built", lump);
  DecodedPicture picture;
  DecodePicture(reinterpret_cast<const uint8_t*>(lump.data()), lump.size(), picture);
  EXPECT_EQ(picture.leftOffset, -3);
  EXPECT_EQ(picture.topOffset, 40);
  EXPECT_EQ(picture.pixels[0 * 4 + 1], kClearPixel);
  EXPECT_EQ(picture.pixels[2 * 4 + 2], 255);
  EXPECT_EQ(picture.pixels[3 * 4 + 0], kClearPixel) << "the gap between the posts";
}

// The fuzz corpus's hostile pictures: each refused with its reason, so its thing keeps the cross.
TEST(PicturesTest, HostilePicturesOfTheFuzzCorpusAreRefused) {
  struct Case {
    const char* seed;
    const char* fault;  // empty: decodes
  } cases[] = {
      {"column-past-lump", "a column past the lump"},
      {"offset-out-of-range", "a column past the lump"},
      {"zero-size", "a picture of no size"},
      {"huge-size", "a picture too large"},
      {"post-past-lump", "a post past the lump"},
      {"post-below-bottom", ""},  // cut at the bottom row
      {"whole-picture", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    const std::string bytes = ReadFileBytes((kSpriteCorpus / c.seed).string());
    DecodedPicture picture;
    EXPECT_EQ(DecodePicture(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), picture), c.fault);
    EXPECT_EQ(picture.pixels.empty(), *c.fault != '\0');
  }
  EXPECT_NE(DecodePicture(nullptr, 0, *std::make_unique<DecodedPicture>()), "") << "an empty lump";

  // In a game file: the imp's columns run past its lump and the barrel's lump is
  // shorter than a header, so neither keeps a picture and both are drawn as crosses.
  SpriteLumps lumps;
  ASSERT_EQ(ReadSpriteLumps((kSpriteCorpus / "hostile-in-wad").string(), SpriteFramesWanted(), lumps), "");
  ThingPictures pictures;
  BuildThingPictures(lumps, pictures);
  EXPECT_EQ(pictures.faults.size(), 2u);
  for (int32_t type : {3001, 2035}) {
    EXPECT_FALSE(DrawThingPicture(pictures, Thing{1, 0, 0, 270, type, 7}, {320, 240}, 1)) << type;
  }
}

TEST(PicturesTest, EachColourGoesToTheNearestOfTheSixteen) {
  for (uint8_t colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(NearestOfSixteen(kPalette[colour] >> 16 & 0xFF, kPalette[colour] >> 8 & 0xFF, kPalette[colour] & 0xFF),
              colour);
  }
  struct Case {
    uint8_t r, g, b, nearest;
  } cases[] = {{0x30, 0x30, 0x30, 8}, {0x20, 0x20, 0x20, 0}, {0xC0, 0x10, 0x10, 4}, {0x80, 0x40, 0x10, 6},
               {0xFF, 0xFF, 0xFF, 15}, {0xF0, 0x60, 0x60, 12}};
  for (const Case& c : cases) EXPECT_EQ(NearestOfSixteen(c.r, c.g, c.b), c.nearest) << int{c.r} << "," << int{c.g};
}

TEST(PicturesTest, ARotatingThingShowsTheRotationItsAngleTurnsToTheViewer) {
  // A viewer south of the thing, looking up the screen: facing south (270) shows its front.
  struct Case {
    int32_t angle;
    int rotation;
  } cases[] = {{270, 0}, {-90, 0}, {315, 7}, {0, 6}, {45, 5}, {90, 4}, {135, 3}, {180, 2}, {225, 1},
               {247, 1}, {248, 0}, {292, 0}, {293, 7}, {630, 0}};
  for (const Case& c : cases) EXPECT_EQ(RotationFacing(c.angle), c.rotation) << c.angle;
}

TEST(PicturesTest, RotationsMirroredLumpsAndAPwadOverItsIwad) {
  TempFolder folder;
  // Index 4 is red, 2 green; rotation 2's lump serves rotation 8 mirrored.
  const std::string front = PictureLump(2, 1, {{{0, {4}}}, {}});
  const std::string side = PictureLump(2, 1, {{{0, {2}}}, {}});
  WadBuilder iwad;
  iwad.Lump("PLAYPAL", GreyPalette({{4, 0xAA0000}, {2, 0x00AA00}})).Lump("S_START", "");
  iwad.Lump("TROOA1", front).Lump("TROOA2A8", side).Lump("BAR1A0", front).Lump("S_END", "");
  iwad.WriteTo(folder, "iwad.wad");
  WadBuilder pwad;
  pwad.Lump("SS_START", "").Lump("BAR1A0", side).Lump("SS_END", "").Lump("TROOA5", front);
  pwad.WriteTo(folder, "pwad.wad");

  SpriteLumps lumps;
  EXPECT_EQ(ReadSpriteLumps(folder.path() + "/iwad.wad", SpriteFramesWanted(), lumps), "");
  EXPECT_EQ(ReadSpriteLumps(folder.path() + "/pwad.wad", SpriteFramesWanted(), lumps), "");
  EXPECT_EQ(lumps.lumps.count("TROOA5"), 0u) << "outside the sprite markers";
  ThingPictures pictures;
  BuildThingPictures(lumps, pictures);
  EXPECT_TRUE(pictures.faults.empty());
  bool mirrored = false;
  const ThingPicture* barrel = PictureOf(pictures, 2035, 0, mirrored);
  ASSERT_NE(barrel, nullptr);
  EXPECT_EQ(barrel->pixels[0], 2) << "the PWAD's barrel";
  struct Case {
    int32_t angle;
    uint8_t colour;
    bool mirrored;
  } imp[] = {{270, 4, false}, {225, 2, false}, {315, 2, true}, {90, 4, false}};  // rotation 5 missing: another shown
  for (const Case& c : imp) {
    const ThingPicture* picture = PictureOf(pictures, 3001, c.angle, mirrored);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pixels[0], c.colour) << c.angle;
    EXPECT_EQ(mirrored, c.mirrored) << c.angle;
  }
  EXPECT_EQ(PictureOf(pictures, 14, 0, mirrored), nullptr) << "a teleport destination has no picture";

  SpriteLumps none;
  EXPECT_NE(ReadSpriteLumps(folder.path() + "/missing.wad", SpriteFramesWanted(), none), "");
  EXPECT_EQ(ReadSpriteLumps(folder.path() + "/pwad.wad", SpriteFramesWanted(), none), "");
  BuildThingPictures(none, pictures);
  EXPECT_TRUE(pictures.types.empty()) << "no palette, no pictures";
}

// Both Freedoom files, from copies: every sprite lump a standard type shows
// decodes as the test's own reading does, and the pictures take under 2 MB.
TEST(PicturesTest, BothFreedoomFilesDecodeWholeAndTakeUnderTwoMegabytes) {
  struct Case {
    const char* installed;
    size_t types;  // the first game's file has no pictures of Doom II's things
  } cases[] = {{QUILLMAP_FREEDOOM_WAD, 97}, {QUILLMAP_FREEDOOM2_WAD, 121}};
  for (const auto& [installed, types] : cases) {
    SCOPED_TRACE(installed);
    if (!std::filesystem::exists(installed)) GTEST_SKIP() << installed << " is not installed (Debian package freedoom)";
    TempFolder folder;
    folder.Write("game.wad", ReadFileBytes(installed));
    SpriteLumps lumps;
    ASSERT_EQ(ReadSpriteLumps(folder.path() + "/game.wad", SpriteFramesWanted(), lumps), "");
    ASSERT_TRUE(lumps.hasPalette);
    for (const auto& [name, bytes] : lumps.lumps) ExpectDecodedAsHere(name, std::string(bytes.begin(), bytes.end()));
    ThingPictures pictures;
    BuildThingPictures(lumps, pictures);
    EXPECT_TRUE(pictures.faults.empty()) << pictures.faults.front();
    EXPECT_EQ(pictures.types.size(), types);
    EXPECT_LT(pictures.sizeBytes, 2u << 20);
    std::cout << installed << ": " << lumps.lumps.size() << " lumps, " << pictures.types.size() << " types, "
              << pictures.sizeBytes << " bytes of pictures\n";
  }
}
}  // namespace

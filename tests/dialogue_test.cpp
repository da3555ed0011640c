// The level prompt and the console's integer reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/startup.h"
#include "platform/console.h"
#include "support/capture.h"

namespace {
// The text up to the zone question. The level question is not part of it, because it appears only
// once a zone has been accepted, so the expected strings add it themselves.
const char* const kEpisodeList =
    "1 - Knee deep in the Dead\n2 - Shores of Hell\n3 - Inferno\n\nEnter which Zone ? ";

struct AskCase {
  const char* input;
  int expectedCode;  // levelCode, or -exit code when the program ends
  // Searched for anywhere in the output, so it need not be the very end.
  const char* expectedOutputTail;
};

TEST(DialogueTest, AskLevelAcceptsRefusesAndEnds) {
  // Numbers out of range are asked for again, while text that is no number ends the run with 106
  // and exhausted input with 100. The rest of a line is dropped: "2 7" then "4" gives 24, not 27.
  // 65537 must not wrap to 16 bits, or it would pass as zone 1 and the next line would make the
  // result 11 instead of 12.
  const AskCase cases[] = {
      {"2\n5\n", 25, "\nand which Level (1-9) ? "},
      {"3\n9\n", 39, "\nand which Level (1-9) ? "},
      {"0\n4\n-1\n1\n1\n", 11, "\nand which Level (1-9) ? "},
      {"1\n0\n10\n9\n", 19, "\nand which Level (1-9) ? "},
      {"\n\n  \t\n2\n\n3\n", 23, "\nand which Level (1-9) ? "},
      {"2 7\n4\n", 24, "\nand which Level (1-9) ? "},
      {"+2\r\n4\r\n", 24, "\nand which Level (1-9) ? "},
      {"70000\n65537\n1\n2\n", 12, "\nand which Level (1-9) ? "},
      {"99999999999999999999\n3\n3\n", 33, "\nand which Level (1-9) ? "},
      {"abc\n", -106, "Runtime error 106 at "},
      {"2x\n", -106, "Runtime error 106 at "},
      {"1\n3.5\n", -106, "Runtime error 106 at "},
      {"-\n", -106, "Runtime error 106 at "},
      {"1\n\x01\x02\n", -106, "Runtime error 106 at "},
      {"", -100, "Runtime error 100 at "},
      {"2\n", -100, "Runtime error 100 at "},
      {"0\n5\n", -100, "Runtime error 100 at "},
  };
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.input);
    ConsoleCapture console(c.input);
    int result = 0;
    const int exitCode = ExitCodeOf([&] { result = AskLevel(); });
    // -1 means that AskLevel returned normally and result already holds the level code. A real
    // exit code is negated, so 106 becomes -106 and cannot be mistaken for a level.
    if (exitCode != -1) result = -exitCode;
    EXPECT_EQ(result, c.expectedCode);
    const std::string text = console.Output();
    ASSERT_TRUE(text.starts_with(kEpisodeList)) << text;
    EXPECT_NE(text.find(c.expectedOutputTail), std::string::npos) << text;
    // The table stops at "at " because a source position follows; only its file name and the
    // closing full stop are checked, so the test survives lines moving in that file.
    if (c.expectedCode < 0) {
      EXPECT_TRUE(text.ends_with(".\n")) << text;
      EXPECT_NE(text.find("editor/startup.cpp:"), std::string::npos) << text;
    }
  }
}

TEST(DialogueTest, TheFourthEpisodeIsListedAndAcceptedOnlyWhenOffered) {
  const std::string fourEpisodes =
      "1 - Knee deep in the Dead\n2 - Shores of Hell\n3 - Inferno\n4 - Thy Flesh Consumed\n\nEnter which Zone ? ";
  const struct {
    bool offered;
    const char* input;
    int expectedCode;
  } cases[] = {
      {true, "4\n1\n", 41}, {true, "4\n9\n", 49}, {true, "5\n0\n4\n2\n", 42}, {true, "3\n9\n", 39},
      {false, "4\n1\n1\n", 11}, {false, "4\n9\n3\n9\n", 39},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    ConsoleCapture console(c.input);
    EXPECT_EQ(AskLevel(c.offered), c.expectedCode);
    // Compared whole, so a refused answer must add no output at all.
    EXPECT_EQ(console.Output(), (c.offered ? fourEpisodes : std::string(kEpisodeList)) + "\nand which Level (1-9) ? ");
  }
}

TEST(DialogueTest, PromptIsNotRepeatedAfterARefusedAnswer) {
  // 7 is refused as a zone and 12 as a level; the two 1s that are left make 11.
  ConsoleCapture console("7\n1\n12\n1\n");
  EXPECT_EQ(AskLevel(), 11);
  EXPECT_EQ(console.Output(), std::string(kEpisodeList) + "\nand which Level (1-9) ? ");
}

// A PWAD of a few ExMy levels is offered the zones it holds, and a level it
// lacks is asked again; a file of every level gets the dialogue as ever.
TEST(DialogueTest, TheLevelPromptOffersTheLevelsTheFileHolds) {
  std::vector<std::string> every;
  for (int episode = 1; episode <= 3; ++episode) {
    for (int level = 1; level <= 9; ++level) every.push_back("E" + std::to_string(episode) + "M" + std::to_string(level));
  }
  const struct {
    const char* what;
    std::vector<std::string> markers;
    const char* input;
    int expectedCode;
    std::string output;
  } cases[] = {
      {"every level", every, "2\n5\n", 25, std::string(kEpisodeList) + "\nand which Level (1-9) ? "},
      {"zones 1 and 2, a level missing between",
       {"E1M1", "E1M3", "E2M2"},
       "3\n1\n2\n1\n",
       11,
       "1 - Knee deep in the Dead\n2 - Shores of Hell\n\nEnter which Zone ? \nand which Level (1-9) ? "
       "\nZone 1 holds levels 1 3.\nand which Level (1-9) ? "},
      {"one level of the fourth zone", {"E4M2"}, "1\n4\n1\n2\n", 42,
       "4 - Thy Flesh Consumed\n\nEnter which Zone ? \nand which Level (1-9) ? \nZone 4 holds level 2.\n"
       "and which Level (1-9) ? "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture console(c.input);
    EXPECT_EQ(AskHeldLevel(c.markers), c.expectedCode);
    EXPECT_EQ(console.Output(), c.output);
  }
}

TEST(DialogueTest, ArgumentsOfBlanksOnlyDoNotCount) {
  struct Case {
    std::vector<std::string> arguments;
    int count;
  } cases[] = {
      {{}, 0}, {{"   "}, 0}, {{" \t\r\n"}, 0}, {{"", " "}, 0}, {{"x"}, 1}, {{" -h "}, 1}, {{"a", "  ", "b"}, 2},
  };
  for (const Case& c : cases) {
    SetArguments(c.arguments);
    EXPECT_EQ(ArgumentCount(), c.count);
  }
  // The arguments outlive the loop, so they are emptied here to keep the last case from reaching
  // later tests.
  SetArguments({});
}
}  // namespace

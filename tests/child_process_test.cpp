/*
 * Checks the search for a program on PATH, the running of a program to its end, and the making and
 * removal of a private link, with real scripts and files in a temporary folder. The first two use
 * small shell scripts in place of a real program, one of which records what it was given. PATH,
 * TMPDIR and the signal setting belong to the whole process, so each test that changes one does so
 * for a limited stretch and then puts it back.
 */
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include "support/scoped_variable.h"
#include "support/temp_folder.h"

namespace {
namespace fs = std::filesystem;

// The first line lets the system start the file as a program, and the owner's execute permission
// is needed for that too.
void WriteScript(const TempFolder& folder, const std::string& name, const std::string& body) {
  folder.Write(name, "#!/bin/sh\n" + body);
  fs::permissions(folder.File(name), fs::perms::owner_all);
}

TEST(ChildProcessTest, TheProgramIsFoundOnlyInAbsoluteFoldersOfThePath) {
  TempFolder folder;
  fs::create_directories(folder.File("bin"));
  fs::create_directories(folder.File("plain"));
  WriteScript(folder, "engine", "exit 0\n");  // in the current folder, reached by a relative entry
  WriteScript(folder, "bin/engine", "exit 0\n");
  folder.Write("plain/engine", "not a program\n");
  {
    // An empty entry in PATH traditionally means the current folder, as "." does. Both come first
    // and lead to a script that would run, so finding bin/engine shows they are skipped, and so is
    // the plain file without execute permission.
    ScopedVariable path("PATH", ":.:" + folder.File("plain") + ":" + folder.File("bin"));
    EXPECT_EQ(FindOnPath("engine"), folder.File("bin/engine"));
    EXPECT_EQ(FindOnPath("missing"), "");
    EXPECT_EQ(FindOnPath("bin/engine"), "") << "a name with a folder is not looked up";
  }
  ScopedVariable path("PATH", ".");
  EXPECT_EQ(FindOnPath("engine"), "");
}

// The stand-in records its arguments one a line, what it read from its input,
// and ends as the case says; nothing a shell would expand is expanded.
TEST(ChildProcessTest, TheProgramGetsItsArgumentsAsGivenAndItsEndIsReported) {
  TempFolder folder;
  const std::string record = folder.File("record");
  struct Case {
    const char* what;
    std::string end;
    int startError;
    bool signalled;
    int code;
  } cases[] = {
      {"exits 0", "exit 0", 0, false, 0},
      {"exits 255", "exit 255", 0, false, 255},
      // An ignored signal is inherited through exec unless the start resets it.
      {"killed by a signal this process ignores", "kill -USR1 $$", 0, true, SIGUSR1},
  };
  const std::vector<std::string> arguments = {"-iwad", "a b.wad", "$(touch injected)", "; exit 9", "*", ""};
  auto previous = std::signal(SIGUSR1, SIG_IGN);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The quoted "$@" keeps each argument whole, and cat then appends all that arrives on the
    // input. The record below ends with the empty argument's line, so the program's input must be
    // at its end from the start.
    WriteScript(folder, "engine", "printf '%s\\n' \"$@\" > '" + record + "'\ncat >> '" + record +
                                      "'\necho to-standard-output\n" + c.end + "\n");
    const ChildOutcome outcome = RunAndWait(folder.File("engine"), arguments);
    EXPECT_EQ(outcome.startError, c.startError);
    EXPECT_EQ(outcome.signalled, c.signalled);
    EXPECT_EQ(outcome.code, c.code);
    EXPECT_EQ(folder.Read("record"), "-iwad\na b.wad\n$(touch injected)\n; exit 9\n*\n\n");
    EXPECT_FALSE(fs::exists(folder.File("injected")));
  }
  // Put back before the last check, so that later tests do not run with the signal ignored.
  std::signal(SIGUSR1, previous);
  // A program that cannot be started is reported through startError as the system's error number,
  // not as an exit code.
  EXPECT_EQ(RunAndWait(folder.File("no-such-engine"), {}).startError, ENOENT);
}

TEST(ChildProcessTest, APrivateLinkLivesInAFolderOfItsOwnUntilRemoved) {
  TempFolder folder;
  folder.Write("mymap.wad", "IWAD");
  ScopedVariable temporary("TMPDIR", folder.path());
  PrivateLink link;
  ASSERT_EQ(MakePrivateLink(folder.File("mymap.wad"), "doom2.wad", link), 0);
  EXPECT_EQ(fs::path(link.path).filename(), "doom2.wad");
  EXPECT_EQ(fs::path(link.folder).parent_path(), fs::path(folder.path()));
  // Only the owner may enter the folder; the mask leaves just the permission bits to compare.
  EXPECT_EQ(fs::status(link.folder).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::read_symlink(link.path), folder.File("mymap.wad"));
  // Kept as a copy so that the check after the removal does not depend on what is left in link.
  const std::string made = link.folder;
  RemovePrivateLink(link);
  EXPECT_FALSE(fs::exists(made));
  // Removing the link and its folder must leave the file it points to untouched.
  EXPECT_EQ(folder.Read("mymap.wad"), "IWAD");
  RemovePrivateLink(link);  // a second removal does nothing
}
}  // namespace

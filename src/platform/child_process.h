// Starting another program on a file of ours and waiting for it to end.
#pragma once

#include <string>
#include <vector>

// The first executable file of this name in the folders of $PATH, as a shell
// finds a command, except that relative folders (and empty entries, the current
// folder) are passed over. Empty when none holds one.
std::string FindOnPath(const std::string& name);

struct ChildOutcome {
  int startError = 0;      // the system's errno when the program could not be started
  bool signalled = false;  // ended by a signal rather than by exiting
  int code = 0;            // its exit status, or the number of that signal
};

// Starts program (a path) with the arguments after argv[0], which is the path
// itself: an argument vector, never a shell. Its standard input and output are
// /dev/null, its standard error is ours, and its signals start at their
// defaults, whatever this process ignores or holds. Blocks until it ends.
ChildOutcome RunAndWait(const std::string& program, const std::vector<std::string>& arguments);

// A folder of our own (mode 0700) under $TMPDIR, else /tmp, holding one
// symbolic link: folder/name -> target.
struct PrivateLink {
  std::string folder;
  std::string path;
};
// 0, or the system's errno with nothing left behind.
int MakePrivateLink(const std::string& target, const std::string& name, PrivateLink& link);
// Removes the link and its folder; nothing when link holds none.
void RemovePrivateLink(PrivateLink& link);

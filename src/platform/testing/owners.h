// Files of another user, for tests of what the program refuses to trust.
#pragma once

#include <string>

// Whether the tests run as root, who alone may give a file away.
bool TestsRunAsRoot();
// Gives the file to the user nobody; false when the system refuses.
bool GiveToNobody(const std::string& path);

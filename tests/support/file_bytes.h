// Reading a whole file, apart from the program's own file access.
#pragma once

#include <string>

// Every byte of the file at path; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);

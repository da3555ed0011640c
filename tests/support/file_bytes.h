// Reading and writing a whole file, apart from the program's own file access.
#pragma once

#include <string>

// Every byte of the file at path; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Makes the file at path hold exactly these bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes);

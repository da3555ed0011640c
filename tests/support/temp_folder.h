// A fresh temporary folder that a test works in; the current directory moves there.
#pragma once

#include <string>

class TempFolder {
 public:
  TempFolder();   // creates the folder and makes it the current directory
  ~TempFolder();  // goes back and removes it
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

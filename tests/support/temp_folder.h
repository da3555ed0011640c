// A fresh temporary folder that a test works in; the current directory moves
// there. HOME and XDG_STATE_HOME point at a scratch folder beside it (never
// inside: the program keeps nothing of its own in the game file's folder).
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
  // The folder the program keeps its journals in while this folder lives.
  std::string JournalFolder() const { return home_ + "/state/quillmap"; }

 private:
  std::string path_;
  std::string previous_;
  std::string home_;
  struct SavedVariable {
    const char* name;
    bool set;
    std::string value;
  } saved_[2] = {{"HOME", false, {}}, {"XDG_STATE_HOME", false, {}}};
};

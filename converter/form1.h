// The window of dromland2: [Convert] [source] to [destination], a progress bar below.
#pragma once

#include <memory>
#include <string>

#include "preview.h"

class Fl_Box;
class Fl_Button;
class Fl_Input;
class Fl_Progress;
class Fl_Widget;
class Fl_Window;

namespace dromland2 {

class TForm1 {
 public:
  // `gameData`: the game's data folder, which the preview's Fly button plays over.
  TForm1(const std::string& sourcePath, const std::string& destinationPath,
         const std::string& gameData);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  void Show();
  // Runs one whole conversion from Edit1 to Edit2, as the Convert button does.
  void Button1Click();

 private:
  class ProgressReporter;
  class PathInput;
  static void OnButton1(Fl_Widget*, void* form);
  static void OnClose(Fl_Widget*, void* form);
  void SetBusy(bool busy);

  std::unique_ptr<Fl_Window> Form1;
  // Owned by Form1.
  Fl_Button* Button1;
  Fl_Input* Edit1;
  Fl_Box* Label1;
  Fl_Input* Edit2;
  Fl_Progress* ProgressBar1;
  TPreview preview_;
  bool busy_ = false;
};

// Opens the window and runs until it is closed; returns the program's exit code.
int RunForm1(const std::string& sourcePath, const std::string& destinationPath,
             const std::string& gameData);

}  // namespace dromland2

#include "form1.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <exception>
#include <vector>

#include "convert.h"

namespace dromland2 {

namespace {
constexpr const char* kTitle = "dromland2";
constexpr const char* kErrorTitle = "dromland2: error";
constexpr int kFontSize = 12;
}  // namespace

// A path field: Ctrl+O opens the desktop's file chooser for it, starting at what it holds.
class TForm1::PathInput : public Fl_Input {
 public:
  enum Kind { kPicture, kLandscape };
  PathInput(int x, int y, int w, int h, Kind kind) : Fl_Input(x, y, w, h), kind_(kind) {}

  int handle(int event) override {
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::focus() == this &&
        (Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) == FL_CTRL &&
        (Fl::event_key() == 'o' || Fl::event_key() == 'O')) {
      Choose();
      return 1;
    }
    return Fl_Input::handle(event);
  }

 private:
  void Choose() {
    Fl_Native_File_Chooser chooser;
    if (kind_ == kPicture) {
      chooser.title("Choose the landscape picture");
      chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
      chooser.filter("Pictures\t*.{bmp,png,BMP,PNG}\nAll files\t*");
    } else {
      chooser.title("Choose the landscape file to write");
      chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
      chooser.filter("Landscape files\t*.ln2\nAll files\t*");
      chooser.options(Fl_Native_File_Chooser::NEW_FOLDER | Fl_Native_File_Chooser::SAVEAS_CONFIRM);
    }
    const std::string current = value();
    const size_t slash = current.rfind('/');
    if (slash != std::string::npos) {
      const std::string folder = slash == 0 ? "/" : current.substr(0, slash);
      chooser.directory(folder.c_str());
      chooser.preset_file(current.substr(slash + 1).c_str());
    } else if (!current.empty()) {
      chooser.preset_file(current.c_str());
    }
    // 0: chosen; 1: cancelled; -1: the chooser failed, and says why.
    const int result = chooser.show();
    if (result == 0 && chooser.filename() && *chooser.filename()) {
      value(chooser.filename());
      position(size());
    } else if (result < 0) {
      fl_message_title("dromland2: error");
      fl_alert("Cannot open the file chooser: %s", chooser.errmsg());
    }
    take_focus();
  }

  Kind kind_;
};

// Shows the messages as modal boxes and moves the bar, letting the window repaint
// whenever the bar would look different.
class TForm1::ProgressReporter : public Reporter {
 public:
  explicit ProgressReporter(Fl_Progress* bar) : bar_(bar) {}

  void Message(const std::string& text) override {
    fl_message_title(kTitle);
    fl_message("%s", text.c_str());
  }
  // The preview shows the conversion's warnings.
  void Warning(const std::string&) override {}
  void ProgressMax(int32_t max) override {
    bar_->maximum(static_cast<float>(max));
    shown_ = -1;
  }
  void ProgressPosition(int32_t position) override {
    bar_->value(static_cast<float>(position));
    const float span = bar_->maximum() - bar_->minimum();
    const int filled =
        span > 0 ? static_cast<int>(bar_->w() * (position - bar_->minimum()) / span) : 0;
    if (filled != shown_) {
      shown_ = filled;
      Fl::check();
    }
  }

 private:
  Fl_Progress* bar_;
  int shown_ = -1;
};

TForm1::TForm1(const std::string& sourcePath, const std::string& destinationPath,
               const std::string& gameData)
    : preview_(gameData) {
  Form1 = std::make_unique<Fl_Window>(200, 101, 435, 164, "Drom Landscape Converter");
  // Children go in in tab order; FLTK moves the focus in child order.
  Edit1 = new PathInput(112, 40, 129, 21, PathInput::kPicture);
  Button1 = new Fl_Button(16, 40, 89, 25, "&Convert");
  ProgressBar1 = new Fl_Progress(24, 96, 217, 25);
  Edit2 = new PathInput(288, 40, 129, 21, PathInput::kLandscape);
  Label1 = new Fl_Box(256, 40, 9, 13, "to");
  Form1->end();

  for (Fl_Input* edit : {Edit1, Edit2}) edit->textsize(kFontSize);
  Edit1->value(sourcePath.c_str());
  Edit2->value(destinationPath.c_str());
  Button1->labelsize(kFontSize);
  Button1->callback(OnButton1, this);
  Label1->labelsize(kFontSize);
  Label1->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP);
  ProgressBar1->minimum(0);
  ProgressBar1->maximum(100);
  ProgressBar1->value(0);
  ProgressBar1->selection_color(FL_DARK_BLUE);
  Form1->callback(OnClose, this);
}

TForm1::~TForm1() = default;

void TForm1::Show() {
  Form1->show();
  Edit1->take_focus();
}

void TForm1::OnButton1(Fl_Widget*, void* form) { static_cast<TForm1*>(form)->Button1Click(); }

void TForm1::OnClose(Fl_Widget* w, void* form) {
  // Escape does not close the window, and a running conversion finishes first.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  TForm1& self = *static_cast<TForm1*>(form);
  if (self.busy_) return;
  // The program ends with its form, preview or not.
  self.preview_.Hide();
  w->hide();
}

// While converting, the window takes no input: Fl::check() repaints the bar but could
// also deliver a second click.
void TForm1::SetBusy(bool busy) {
  busy_ = busy;
  for (Fl_Widget* w : {static_cast<Fl_Widget*>(Edit1), static_cast<Fl_Widget*>(Button1),
                       static_cast<Fl_Widget*>(Edit2)}) {
    if (busy) {
      w->deactivate();
    } else {
      w->activate();
    }
  }
}

void TForm1::Button1Click() {
  if (busy_) return;
  const std::string source = Edit1->value();
  const std::string destination = Edit2->value();
  std::string error;
  SetBusy(true);
  Conversion done;
  try {
    ProgressReporter reporter(ProgressBar1);
    done = dromland2::Button1Click(source, destination, reporter);
  } catch (const std::exception& e) {
    error = e.what();
  }
  SetBusy(false);
  Button1->take_focus();
  if (error.empty()) {
    preview_.Show(done, destination, *Form1);
    // The form keeps the focus, for the next conversion.
    Form1->show();
  } else {
    // A preview of an earlier conversion would now pass for this one.
    preview_.Hide();
    fl_message_title(kErrorTitle);
    fl_alert("%s", error.c_str());
  }
}

int RunForm1(const std::string& sourcePath, const std::string& destinationPath,
             const std::string& gameData) {
  fl_close = fl_ok;  // message and error boxes close with an OK button
  TForm1 form(sourcePath, destinationPath, gameData);
  form.Show();
  return Fl::run();
}

}  // namespace dromland2

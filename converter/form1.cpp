#include "form1.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <exception>

#include "convert.h"

namespace dromland2 {

namespace {
constexpr const char* kTitle = "dromland2";
constexpr const char* kErrorTitle = "dromland2: error";
constexpr int kFontSize = 12;
}  // namespace

// Shows the messages as modal boxes and moves the bar, letting the window repaint
// whenever the bar would look different.
class TForm1::ProgressReporter : public Reporter {
 public:
  explicit ProgressReporter(Fl_Progress* bar) : bar_(bar) {}

  void Message(const std::string& text) override {
    fl_message_title(kTitle);
    fl_message("%s", text.c_str());
  }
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

TForm1::TForm1(const std::string& sourcePath, const std::string& destinationPath) {
  Form1 = std::make_unique<Fl_Window>(200, 101, 435, 164, "Drom Landscape Converter");
  // Children go in in tab order; FLTK moves the focus in child order.
  Edit1 = new Fl_Input(112, 40, 129, 21);
  Button1 = new Fl_Button(16, 40, 89, 25, "&Convert");
  ProgressBar1 = new Fl_Progress(24, 96, 217, 25);
  Edit2 = new Fl_Input(288, 40, 129, 21);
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
  if (static_cast<TForm1*>(form)->busy_) return;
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
  try {
    ProgressReporter reporter(ProgressBar1);
    dromland2::Button1Click(source, destination, reporter);
  } catch (const std::exception& e) {
    error = e.what();
  }
  SetBusy(false);
  Button1->take_focus();
  if (!error.empty()) {
    fl_message_title(kErrorTitle);
    fl_alert("%s", error.c_str());
  }
}

int RunForm1(const std::string& sourcePath, const std::string& destinationPath) {
  fl_close = fl_ok;  // message and error boxes close with an OK button
  TForm1 form(sourcePath, destinationPath);
  form.Show();
  return Fl::run();
}

}  // namespace dromland2

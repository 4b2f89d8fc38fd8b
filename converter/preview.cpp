#include "preview.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <sstream>
#include <vector>

#include "fly.h"

namespace dromland2 {

namespace {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};
// The painter's colours, a little lifted so that the sky stands apart from the frame.
constexpr Rgb kSky{8, 8, 24};
constexpr Rgb kWater{40, 90, 255};
constexpr Rgb kGround{46, 139, 87};
constexpr Rgb kMark{230, 30, 30};
constexpr Rgb kNoMark{200, 200, 200};
constexpr Rgb kBuildingMark{255, 170, 0};
constexpr Rgb kStartMark{255, 255, 255};

constexpr int kMargin = 8;
constexpr int kMarkRows = 6;         // the band of marks under the profile
constexpr int kWarningMarkRows = 3;  // its top: the columns to look at; below, what stands where
constexpr int kOverviewRows = 100;   // the squeezed world: every other row
constexpr int kLineHeight = 16;
constexpr int kFontSize = 12;
constexpr int kScrollbar = 16;
constexpr int kMaxWidth = 900;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr double kWatchSeconds = 0.25;  // how often a running game is looked at

// The game's own arguments for the Fly button: none for a painter. The tests' build takes them
// from DROMLAND2_FLY_ARGS (words between blanks), so that a test can fix the seed.
std::vector<std::string> FlyGameArgs() {
  std::vector<std::string> args;
#ifdef QAV_FAULT_HOOKS
  if (const char* words = std::getenv("DROMLAND2_FLY_ARGS")) {
    std::istringstream in(words);
    for (std::string word; in >> word;) args.push_back(word);
  }
#endif
  return args;
}

// A column the painter should look at: ground from the very top, or no ground in the world.
bool Marked(const WorldColumn& c) { return GroundFromTheTop(c) || GroundBelowTheWorld(c); }

// Rows count downwards, and ground is tested first, so it hides water from its own top row on.
// With water at 100 and ground at 120, rows 100 to 119 are water.
Rgb ColourAt(const WorldColumn& c, int32_t row) {
  if (row >= c.ground) return kGround;
  if (HasWater(c) && row >= c.water) return kWater;
  return kSky;
}

void Put(std::vector<uint8_t>& rgb, size_t at, Rgb c) {
  rgb[at] = c.r;
  rgb[at + 1] = c.g;
  rgb[at + 2] = c.b;
}

// An RGB picture drawn as it is, row by row.
class Image : public Fl_Widget {
 public:
  Image(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}
  void Set(std::vector<uint8_t> rgb) {
    rgb_ = std::move(rgb);
    redraw();
  }

 protected:
  void draw() override {
    // The bytes must match the widget's present size, or fl_draw_image would read past their end.
    // Before the first Set nothing is drawn.
    if (rgb_.size() == static_cast<size_t>(w()) * h() * 3) {
      fl_draw_image(rgb_.data(), x(), y(), w(), h(), 3);
    }
  }

 private:
  std::vector<uint8_t> rgb_;
};

// The squeezed world; a click scrolls the full-size profile to that place.
class Overview : public Image {
 public:
  Overview(int x, int y, int w, int h, Fl_Scroll* scroll) : Image(x, y, w, h), scroll_(scroll) {}

 protected:
  int handle(int event) override {
    if (event == FL_PUSH || event == FL_DRAG) {
      // Scales the click to a world column and centres the strip on it. In a widget 884 wide,
      // pixel 442 gives column 1299, and a strip as wide then starts at 857. A drag may leave the
      // widget, hence the clamp.
      const int column = (Fl::event_x() - x()) * kWorldWidth / std::max(1, w());
      const int most = std::max(0, kWorldWidth - scroll_->w());
      scroll_->scroll_to(std::clamp(column - scroll_->w() / 2, 0, most), 0);
      return 1;
    }
    return Image::handle(event);
  }

 private:
  Fl_Scroll* scroll_;
};

}  // namespace

struct TPreview::Widgets {
  std::unique_ptr<Fl_Double_Window> window;
  Fl_Button* fly = nullptr;
  Fl_Box* summary = nullptr;
  Overview* overview = nullptr;
  Fl_Scroll* scroll = nullptr;
  Image* profile = nullptr;
  std::string summaryText;
  std::string title;
  std::string destination;  // the landscape file shown, which Fly plays
  GameProcess game{};       // the game Fly started, until it has ended
  std::string gameProgram;
};

TPreview::TPreview(std::string gameData)
    : gameData_(std::move(gameData)), w_(std::make_unique<Widgets>()) {}
// A game still running goes on by itself; the system reaps it once this program has ended.
TPreview::~TPreview() { Fl::remove_timeout(WatchGame, this); }

void TPreview::OnFly(Fl_Widget*, void* preview) { static_cast<TPreview*>(preview)->Fly(); }

void TPreview::Fly() {
  Widgets& w = *w_;
  if (w.game != GameProcess{}) return;
  try {
    const std::vector<std::string> command = FlyCommand(w.destination, gameData_, FlyGameArgs());
    w.game = StartGame(command);
    w.gameProgram = command.front();
  } catch (const std::exception& e) {
    fl_message_title("dromland2: error");
    fl_alert("%s", e.what());
    return;
  }
  w.fly->label("Flying...");
  w.fly->deactivate();
  Fl::add_timeout(kWatchSeconds, WatchGame, this);
}

void TPreview::WatchGame(void* preview) {
  TPreview& self = *static_cast<TPreview*>(preview);
  Widgets& w = *self.w_;
  std::optional<int> status;
  if (!GameEnded(w.game, status)) {
    Fl::repeat_timeout(kWatchSeconds, WatchGame, preview);
    return;
  }
  w.game = GameProcess{};
  w.fly->label("&Fly");
  w.fly->activate();
  const std::string problem = status ? GameEndProblem(w.gameProgram, *status) : "";
  if (!problem.empty()) {
    fl_message_title("dromland2: error");
    fl_alert("%s", problem.c_str());
  }
}

void TPreview::Hide() {
  if (w_->window) w_->window->hide();
}

bool TPreview::Shown() const { return w_->window && w_->window->shown(); }

void TPreview::Show(const Conversion& done, const std::string& destination, const Fl_Window& form) {
  const std::vector<WorldColumn> world = WorldAsLoaded(done.columns);

  const std::string text = PreviewSummary(done, destination);

  // What stands on each column: the buildings, and the aircraft at the start.
  std::vector<Rgb> standing(kWorldWidth, kNoMark);
  for (const int16_t x : qav::kBuildingColumns) standing[x] = kBuildingMark;
  standing[qav::kStartColumn] = kStartMark;

  // The full-size profile with its band of marks.
  // A mark is three pixels wide, so that one column's mark is seen.
  const int profileRows = kWorldHeight + kMarkRows;
  std::vector<uint8_t> profile(static_cast<size_t>(kWorldWidth) * profileRows * 3);
  for (int32_t y = 0; y < profileRows; ++y) {
    for (int32_t x = 0; x < kWorldWidth; ++x) {
      const WorldColumn& c = world[static_cast<size_t>(x)];
      Rgb colour = kNoMark;
      if (y < kWorldHeight) {
        colour = ColourAt(c, y);
      } else {
        for (int32_t m = std::max(0, x - 1); m <= std::min(kWorldWidth - 1, x + 1); ++m) {
          const size_t at = static_cast<size_t>(m);
          if (y < kWorldHeight + kWarningMarkRows) {
            if (Marked(world[at])) colour = kMark;
          } else if (!(standing[at] == kNoMark)) {
            colour = standing[at];
          }
        }
      }
      Put(profile, (static_cast<size_t>(y) * kWorldWidth + x) * 3, colour);
    }
  }

  // Window size and place: beside the form where the screen has room, else below it.
  int sx, sy, sw, sh;
  Fl::screen_work_area(sx, sy, sw, sh, form.x(), form.y());
  const int width = std::min(kMaxWidth, sw - 2 * kMargin);
  int wx = form.x() + form.w() + 2 * kMargin;
  int wy = form.y();
  if (wx + width > sx + sw) {
    wx = std::max(sx, std::min(form.x(), sx + sw - width));
    wy = form.y() + form.h() + 4 * kMargin;
  }
  const int inner = width - 2 * kMargin;
  // The summary's lines wrap beside the Fly button.
  const int summaryWidth = inner - kButtonWidth - kMargin;
  fl_font(FL_HELVETICA, kFontSize);
  int textWidth = summaryWidth, textHeight = 0;
  fl_measure(text.c_str(), textWidth, textHeight, 0);
  const int summaryHeight = std::max({kLineHeight, kButtonHeight, textHeight}) + kMargin;
  const int overviewY = kMargin + summaryHeight;
  const int scrollY = overviewY + kOverviewRows + kMarkRows + kMargin;
  const int height = scrollY + profileRows + kScrollbar + kMargin;

  // The squeezed world: of the columns behind one of its pixels, a marked one if there is one,
  // else the one with the highest ground, so a single odd column still shows.
  const int overviewRows = kOverviewRows + kMarkRows;
  std::vector<uint8_t> overview(static_cast<size_t>(inner) * overviewRows * 3);
  for (int ox = 0; ox < inner; ++ox) {
    const int32_t first = ox * kWorldWidth / inner;
    const int32_t last = std::max(first + 1, (ox + 1) * kWorldWidth / inner);
    size_t pick = static_cast<size_t>(first);
    for (int32_t x = first; x < last; ++x) {
      const WorldColumn& c = world[static_cast<size_t>(x)];
      const WorldColumn& best = world[pick];
      if (Marked(c) && !Marked(best)) pick = static_cast<size_t>(x);
      if (Marked(c) == Marked(best) && c.ground < best.ground) pick = static_cast<size_t>(x);
    }
    for (int oy = 0; oy < overviewRows; ++oy) {
      const Rgb colour = oy < kOverviewRows
                             ? ColourAt(world[pick], oy * kWorldHeight / kOverviewRows)
                         : Marked(world[pick]) ? kMark
                                               : kNoMark;
      Put(overview, (static_cast<size_t>(oy) * inner + ox) * 3, colour);
    }
  }

  Widgets& w = *w_;
  if (!w.window) {
    w.window = std::make_unique<Fl_Double_Window>(wx, wy, width, height);
    w.fly =
        new Fl_Button(width - kMargin - kButtonWidth, kMargin, kButtonWidth, kButtonHeight, "&Fly");
    w.fly->labelsize(kFontSize);
    w.fly->tooltip("Play this landscape in the game");
    w.fly->callback(OnFly, this);
    w.summary = new Fl_Box(kMargin, kMargin, summaryWidth, summaryHeight);
    w.summary->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_TOP | FL_ALIGN_WRAP);
    w.summary->labelsize(kFontSize);
    w.scroll = new Fl_Scroll(kMargin, scrollY, inner, profileRows + kScrollbar);
    w.scroll->type(Fl_Scroll::HORIZONTAL_ALWAYS);
    w.profile = new Image(kMargin, scrollY, kWorldWidth, profileRows);
    w.scroll->end();
    w.overview = new Overview(kMargin, overviewY, inner, kOverviewRows + kMarkRows, w.scroll);
    w.window->end();
  } else {
    w.window->resize(w.window->shown() ? w.window->x() : wx, w.window->shown() ? w.window->y() : wy,
                     width, height);
    w.fly->resize(width - kMargin - kButtonWidth, kMargin, kButtonWidth, kButtonHeight);
    w.summary->resize(kMargin, kMargin, summaryWidth, summaryHeight);
    w.overview->resize(kMargin, overviewY, inner, kOverviewRows + kMarkRows);
    w.scroll->resize(kMargin, scrollY, inner, profileRows + kScrollbar);
  }
  w.summaryText = text;
  w.destination = destination;
  w.summary->label(w.summaryText.c_str());
  w.overview->Set(std::move(overview));
  w.profile->Set(std::move(profile));
  w.scroll->scroll_to(0, 0);
  w.title = "Landscape preview - " + destination;
  w.window->copy_label(w.title.c_str());
  w.window->show();
  w.window->redraw();
}

}  // namespace dromland2

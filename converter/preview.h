// The second window: the converted landscape as the game will see it.
#pragma once

#include <memory>
#include <string>

#include "convert.h"

class Fl_Widget;
class Fl_Window;

namespace dromland2 {

// The world the game will load from a conversion: the 2599 x 200 profile at full size in a
// scrolled strip, the whole world squeezed above it, and a summary with the warnings. Columns
// that are ground from the very top (no land found) and columns whose land lies below the
// world are marked in red, so that a painter sees a black column or a stray pixel at once; the
// start column and the buildings' columns are marked too. Its Fly button plays the landscape in
// the game, over the game's data folder, in a process of its own while the window stays usable.
class TPreview {
 public:
  explicit TPreview(std::string gameData);
  ~TPreview();
  TPreview(const TPreview&) = delete;
  TPreview& operator=(const TPreview&) = delete;

  // Shows `done`, written to `destination`, in a window placed beside `form`.
  void Show(const Conversion& done, const std::string& destination, const Fl_Window& form);
  void Hide();
  bool Shown() const;

 private:
  struct Widgets;
  static void OnFly(Fl_Widget*, void* preview);
  // Looks whether the game has ended, until it has; then the button flies again.
  static void WatchGame(void* preview);
  // Starts the game over the landscape shown; a game that cannot start is an error box.
  void Fly();

  std::string gameData_;
  std::unique_ptr<Widgets> w_;
};

}  // namespace dromland2

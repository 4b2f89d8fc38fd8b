// The second window: the converted landscape as the game will see it.
#pragma once

#include <memory>
#include <string>

#include "convert.h"

class Fl_Window;

namespace dromland2 {

// The world the game will load from a conversion: the 2599 x 200 profile at full size in a
// scrolled strip, the whole world squeezed above it, and a summary with the warnings. Columns
// that are ground from the very top (no land found) and columns whose land lies below the
// world are marked in red, so that a painter sees a black column or a stray pixel at once.
class TPreview {
 public:
  TPreview();
  ~TPreview();
  TPreview(const TPreview&) = delete;
  TPreview& operator=(const TPreview&) = delete;

  // Shows `done`, written to `destination`, in a window placed beside `form`.
  void Show(const Conversion& done, const std::string& destination, const Fl_Window& form);
  void Hide();
  bool Shown() const;

 private:
  struct Widgets;
  std::unique_ptr<Widgets> w_;
};

}  // namespace dromland2

// The browser backend: the screen memory on a canvas, PC scan codes from the page's key
// events, the page's clock and its pause for the core's wait, a square tone through Web Audio
// and the console as text on the page. Waits sleep through Asyncify, so the game's frame loop
// keeps its shape.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "keyboard.h"
#include "platform.h"

namespace qav {

class WebPlatform : public Platform {
 public:
  WebPlatform();
  ~WebPlatform() override;

  void SetGraphicsMode() override;
  void SetTextMode() override;
  void Present() override { ShowPicture(ScreenMemory(), Palette()); }
  void Refresh() override { Present(); }
  // A picture of 320x200 bytes through `palette` (6-bit components) on the canvas, in graphics
  // mode: the game's own screen, or a replay's.
  void ShowPicture(const uint8_t* screen, const std::array<uint8_t, 768>& palette);

  void Sound(uint16_t hz) override;
  void NoSound() override { Sound(0); }

  void Write(const std::string& text) override;
  // Waits for Enter on the page; the typed text is not kept (the game only waits for Enter).
  bool ReadLine(std::string& line) override;
  void WriteError(const std::string& text) override;
  void FatalBox(const std::string& text) override;

  // A line above the canvas, beside the console (the start-up's prompt, the game's end).
  void Prompt(const std::string& text);
  // A hint for the player in a line beside the canvas, until replaced; empty hides it.
  void SetHint(const std::string& hint);

  // A key event of the page, by its KeyboardEvent.code. Returns true when the game takes the key
  // (the page then keeps it from scrolling or the like). Pause pauses and goes on.
  bool KeyEvent(const std::string& code, bool down, bool repeat = false);
  // The page's Start button: Enter for the start-up's wait.
  void StartClicked();
  // The page lost the focus: its key-up events go elsewhere now, so the keys held are let go.
  void ReleaseHeldKeys();
  // Takes the page's key events instead of the game (the replay viewer): the code, down or up,
  // a repeat; returns true for the keys it takes. Empty gives them back to the game.
  using KeyListener = std::function<bool(const std::string& code, bool down, bool repeat)>;
  void SetKeyListener(KeyListener listener) { keyListener_ = std::move(listener); }
  // The page is hidden (another tab, a minimised window).
  static bool PageHidden();

 protected:
  // The wait's side: the page's clock, sleeping through Asyncify while the page takes its events,
  // and the pause: in play, the Pause key and a hidden page hold the game (browsers slow a hidden
  // page's timers to about one a second, and the ticks would then come in bursts).
  Nanos Elapsed() override;
  void Sleep(Nanos most) override;
  bool PauseWanted() const override;
  void PauseShown(bool paused) override;
  TimeOfDay ClockTime() override { return LocalTimeOfDay(); }

 private:
  // Browsers let a page sound only after the player has pressed a key or clicked.
  void UnlockAudio();
  void SetPauseKey(bool on);

  std::string hint_;
  KeyListener keyListener_;
  std::vector<std::string> held_;  // the codes down now, in the order pressed
  bool readingLine_ = false;
  bool pauseKey_ = false;
  bool enterPressed_ = false;
  bool audioUnlocked_ = false;
  uint16_t toneHz_ = 0;  // kept until the page may sound (after the first key press)

  // The picture as RGBA bytes, and the palette it was coloured with.
  std::array<uint32_t, PAGESIZE> rgba_{};
  std::array<uint32_t, 256> colours_{};
  std::array<uint8_t, 768> coloursPalette_{};
  bool coloursValid_ = false;
};

}  // namespace qav

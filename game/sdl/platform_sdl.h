// The SDL2 backend: a window showing the screen memory, PC scan codes from the keyboard, the
// steady clock and the pause for the core's wait, a square tone for the speaker, and the
// terminal console.
#pragma once

#include <SDL.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "choices.h"
#include "gamepad.h"
#include "keyboard.h"
#include "platform.h"
#include "scaling.h"
#include "scancodes.h"
#include "square_tone.h"

namespace qav {

using qavlib::kToneLevel;
using qavlib::SquareTone;

// The PC key at the physical place of an SDL scancode (layout and NumLock change nothing).
PcKey PcKeyFor(SDL_Scancode sc);

// Whether a window of `size` with its top-left corner at (x, y) can be reached on `displays`
// (their usable areas): one of them must hold its top kGripHeight rows, by the title bar, over
// at least kGripWidth columns (all the rows or columns of a smaller window). A place saved under
// another arrangement of displays may fail this.
constexpr int kGripWidth = 64, kGripHeight = 32;
bool WindowPlaceReachable(const std::vector<SDL_Rect>& displays, WindowSize size, int x, int y);

// The error when no window can be opened: a window system named in `display` or `wayland`
// (the environment's DISPLAY and WAYLAND_DISPLAY) that cannot be reached is named as such;
// `why` is SDL's own reason, if any.
std::string NoDisplayText(const char* display, const char* wayland, const std::string& why);

// Raised when the window cannot be opened: the game cannot go on without one.
class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A fatal error's message box text, naming the folder the game read its files from; empty when
// QAV9J_NO_MESSAGE_BOX turns the box off.
std::string FatalBoxText(const std::string& text);

// The default heap capacity, or the number in QAV9J_HEAP_BYTES when it holds one.
size_t HeapCapacityFromEnv();

class SdlPlatform : public Platform {
 public:
  explicit SdlPlatform(size_t heapCapacity = HeapCapacityFromEnv());
  ~SdlPlatform() override;

  void SetGraphicsMode() override;
  void SetTextMode() override;
  void Present() override;
  void Refresh() override;

  void Sound(uint16_t hz) override;
  void NoSound() override;

  void Write(const std::string& text) override;
  bool ReadLine(std::string& line) override;
  void WriteError(const std::string& text) override;
  void FatalBox(const std::string& text) override;

  // For tests and diagnostics.
  SDL_Window* Window() const { return window_; }
  // The renderer; none when the picture is scaled here into the window's own pixels (a
  // renderer that draws in software, unless SDL_RENDER_DRIVER names one).
  SDL_Renderer* Renderer() const { return renderer_; }
  // The window's pixels as 0xAARRGGBB; false when there is no window.
  bool ReadShown(std::vector<uint32_t>& argb, int& w, int& h);
  // How many times the picture was drawn into the window (unchanged frames are not).
  uint64_t FramesDrawn() const { return framesDrawn_; }
  bool AudioOpen() const { return audio_ != 0; }
  // --- the player's settings; each takes effect at once.
  void SetScalingMode(bool aspect, Scaling scaling);
  void SetVolume(int volume);  // 0..100
  void SetMuted(bool muted);
  int Volume() const { return volume_; }
  bool Muted() const { return muted_; }
  // A physical key standing in for another key, whose bytes the game then sees.
  void SetKeyBindings(std::vector<KeyBinding> bindings) { keyBindings_ = std::move(bindings); }
  // Gamepad controls standing in for keys.
  void SetPadBindings(const std::vector<PadBinding>& bindings);
  // The window the next SetGraphicsMode opens: its size, its place, full screen or not.
  void SetWindowPlan(std::optional<WindowSize> size, std::optional<WindowPosition> position,
                     bool fullscreen);
  // The window as the player left it (size and place while not full screen); false before a
  // window was opened.
  bool LastWindow(WindowSize& size, WindowPosition& position, bool& fullscreen) const;

  // A hint for the player in the window's title, until replaced; empty for none.
  void SetHint(const std::string& hint);
  const std::string& Hint() const { return hint_; }

  // A line on standard error at the wait for Enter, when it and standard input are terminals.
  void SetEnterHint(bool on) { enterHint_ = on; }

  // --- around a recording's viewer
  // Sees each key after the keys around the game and before the game's mapping: true when it
  // took the key.
  using KeyTaker = std::function<bool(SDL_Scancode sc, bool down, bool repeat)>;
  void SetKeyTaker(KeyTaker taker) { keyTaker_ = std::move(taker); }
  // A timeline in a strip along the bottom of the window, below the picture and never over
  // it; a click or a drag along it calls `seek` with its part of the way (0 to 1). Set before
  // the window opens, which then has room for it.
  void SetTimeline(std::function<void(double)> seek);
  // Where the timeline's marker stands, 0 to 1.
  void SetTimelinePart(double part);
  // The title's first words, "QAV9J" unless set.
  void SetTitleName(const std::string& name);

 protected:
  // The wait's side: the window's events, keys and stop signals, on the main thread; the steady
  // clock; sleeping until an event; the Pause key and a lost focus pausing play.
  void PumpEvents() override;
  Nanos Elapsed() override;
  void Sleep(Nanos most) override;
  bool PauseWanted() const override;
  void PauseShown(bool paused) override;
  TimeOfDay ClockTime() override;

 private:
  using Clock = std::chrono::steady_clock;

  // A close request or stop signal: Esc while the keyboard handler is installed, otherwise
  // the end of the program (ProgramExit with code 0).
  void TakeStopRequest();
  // SIGINT and SIGTERM (on Windows Ctrl+C and Ctrl+Break), ours for the whole run (one platform
  // at a time), and given back.
  void TakeStopSignals();
  void ReleaseStopSignals();
  // Whether a stop signal came since the last call.
  static bool StopSignalled();

  void EnsureVideo();
  void OpenWindow();
  void CloseWindow();
  void HandleEvent(const SDL_Event& e);
  void Draw();
  bool EnsureScaleTexture(int viewW, int viewH);
  bool SoftwareRasterizer();
  void DrawWithRenderer();
  void DrawIntoSurface();
  int TimelineStrip(int outH) const { return seek_ ? TimelineHeight(outH) : 0; }
  void TimelineMouse(int x, int y, bool press);
  const std::array<uint32_t, 256>& Colours(const SDL_PixelFormat* format);
  void OpenAudio();
  void CloseAudio();
  static void AudioCallback(void* self, Uint8* stream, int len);
  void SetPauseKey(bool on);
  void SetPauseFocus(bool on);
  void ToggleFullscreen();
  void NoteWindow();
  bool AroundKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat);
  void PlayerKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat, bool around);
  void PadKeys();
  void ShowInTitle(const std::string& message);
  void UpdateTitle();
  void Screenshot();
  void ApplyVolume();

  // Display.
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;   // 320x200, the screen memory through the palette
  SDL_Texture* scaled_ = nullptr;  // integer nearest upscale of frame_
  int scaleX_ = 0, scaleY_ = 0;
  bool videoInit_ = false;
  bool needsRedraw_ = false;
  Clock::time_point lastPresent_{};
  std::array<uint32_t, PAGESIZE> pixels_{};
  // What the window shows, so that an unchanged frame costs one comparison.
  std::array<uint8_t, PAGESIZE> shownScreen_{};
  std::array<uint8_t, 768> shownPalette_{};
  bool shownValid_ = false;
  uint64_t framesDrawn_ = 0;
  uint32_t playPresents_ = 0;  // for the tests' fault hook
  // The palette in the pixel format drawn, made again when either changes.
  std::array<uint32_t, 256> colours_{};
  std::array<uint8_t, 768> coloursPalette_{};
  uint32_t coloursFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  // Scaling into the window's own pixels.
  std::vector<AxisTap> colTaps_, rowTaps_;
  std::vector<uint32_t> rowCache_;
  std::vector<uint32_t> converted_;  // for windows whose pixels are not 32 bits

  // Stop requests and the console.
  bool stopPending_ = false;
  bool signalsOwned_ = false;
  bool enterHint_ = false;

  // Settings.
  bool aspect_ = true;
  Scaling scaling_ = Scaling::kSmooth;
  int volume_ = 100;
  bool muted_ = false;
  std::vector<KeyBinding> keyBindings_;
  std::optional<WindowSize> planSize_;
  std::optional<WindowPosition> planPosition_;
  bool planFullscreen_ = false;
  bool windowNoted_ = false;
  WindowSize lastSize_{};
  WindowPosition lastPosition_{};
  bool lastFullscreen_ = false;

  // Gamepads.
  bool padsInit_ = false;
  std::vector<SDL_GameController*> pads_;
  PadMapper padMapper_{DefaultPadBindings()};
  std::vector<PadKeyEvent> padKeys_;

  // A hint in the title while it holds, and a message for a few seconds.
  std::string hint_;
  std::string titleMessage_;
  Clock::time_point titleUntil_{};

  // Pause.
  bool pauseKey_ = false, pauseFocus_ = false;

  // A viewer's keys and timeline.
  KeyTaker keyTaker_;
  std::function<void(double)> seek_;
  double timelinePart_ = 0;
  int drawnMarkerX_ = -1;
  int outW_ = 0, outH_ = 0;  // the output as last drawn
  bool dragging_ = false;
  std::string titleName_ = "QAV9J";

  // Speaker.
  SDL_AudioDeviceID audio_ = 0;
  bool audioInit_ = false;
  bool audioFailed_ = false;
  SquareTone tone_{48000};
};

}  // namespace qav

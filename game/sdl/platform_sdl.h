// The SDL2 backend: a window showing the screen memory, PC scan codes from the keyboard,
// the PC timer's tick, a square tone for the speaker, and the terminal console. Ticks and key
// bytes reach the game only inside its waits (Delay), so that what a wait delivered is all the
// game saw of the outside world between two waits.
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

#include "gamepad.h"
#include "keyboard.h"
#include "options.h"
#include "platform.h"
#include "scancodes.h"
#include "settings.h"

namespace qav {

// --- Pure helpers, kept apart so they can be tested without a display.

struct ViewRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The 4:3 rectangle (a 320x200 monitor with pixels 1.2 times taller than wide) that fits
// centred into an output of `outW` x `outH` pixels.
ViewRect LetterboxRect(int outW, int outH);

// Where the picture goes in an output of `outW` x `outH`: with `aspect` 4:3 (pixels 1.2 times
// taller than wide), else square pixels; smooth fills the output in that shape (centred, with
// bars), whole takes the largest whole multiple of 320x240 (4:3) or 320x200 (square) that fits,
// centred; a window smaller than one multiple gets the smooth rectangle.
ViewRect ViewRectFor(int outW, int outH, bool aspect, Scaling scaling);

// The 256 palette entries as 0xAARRGGBB pixels.
std::array<uint32_t, 256> PaletteToArgb(const std::array<uint8_t, 768>& palette);

// One pixel of a scaled axis: a blend of source pixels `a` and `b`, `w` 256ths of `b` (0: `a`
// alone, and then b == a).
struct AxisTap {
  uint16_t a = 0, b = 0;
  uint16_t w = 0;
};

// How `src` pixels spread over `out`: enlarged by the whole factor that first reaches `out`
// (at most 8) without blending, then sampled linearly at the centre of each output pixel. The
// pixels stay crisp: only where an output pixel straddles two source pixels are they blended.
std::vector<AxisTap> ScaleAxis(int src, int out);
// The same spread without blending: each output pixel shows the source pixel under its centre.
std::vector<AxisTap> NearestAxis(int src, int out);

// Draws the 320x200 picture `screen`, its colours through `lut` (32-bit pixels of any layout
// with 8-bit channels), over cols.size() x rows.size() pixels of `out`, `pitch` bytes a row.
// `rowCache` is scratch room for 200 * cols.size() pixels.
void ScalePicture(const uint8_t* screen, const std::array<uint32_t, 256>& lut,
                  const std::vector<AxisTap>& cols, const std::vector<AxisTap>& rows,
                  uint32_t* rowCache, uint8_t* out, int pitch);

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

// A band-limited square wave (PolyBLEP) with a short fade on start and stop, so the
// speaker neither aliases nor clicks.
// The speaker's level at full volume: loud enough to hear, never harsh.
constexpr float kToneLevel = 0.15f;

class SquareTone {
 public:
  explicit SquareTone(int sampleRate, float volume = kToneLevel);
  void SetFrequency(uint16_t hz) { hz_ = hz; }  // 0 = silence
  void SetVolume(float volume) { volume_ = volume; }
  uint16_t Frequency() const { return hz_; }
  void Fill(float* out, int samples);

 private:
  int rate_;
  float volume_;
  uint16_t hz_ = 0;
  uint16_t playingHz_ = 0;  // the pitch kept while fading out
  double phase_ = 0.0;
  float gain_ = 0.0f;
};

// Raised when the window cannot be opened: the game cannot go on without one.
class DisplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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

  void InstallKeyboard(KeyHandler handler) override;
  void RemoveKeyboard() override;
  void InstallTimer(TickHandler handler) override;
  void RemoveTimer() override;

  void Delay(uint32_t ms) override;
  TimeOfDay Now() override;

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

  // Paused by the Pause key or by the window losing the focus, during play only.
  bool Paused() const;
  // Called at the end of every wait during play with what it delivered: its length, the ticks
  // and the key bytes in their order.
  using WaitObserver =
      std::function<void(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& keys)>;
  void SetWaitObserver(WaitObserver observer) { waitObserver_ = std::move(observer); }
  // The time of day Now() last gave the game.
  TimeOfDay LastNow() const { return lastNow_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Handles the pending window events, keys and stop signals, on the main thread.
  void PumpEvents();
  // A close request or stop signal: Esc while the keyboard handler is installed, otherwise
  // the end of the program (ProgramExit with code 0).
  void TakeStopRequest();

  void EnsureVideo();
  void OpenWindow();
  void CloseWindow();
  void HandleEvent(const SDL_Event& e);
  void SendKey(uint8_t byte);
  bool EnsureScaleTexture(int viewW, int viewH);
  bool SoftwareRasterizer();
  void DrawWithRenderer();
  void DrawIntoSurface();
  const std::array<uint32_t, 256>& Colours(const SDL_PixelFormat* format);
  void OpenAudio();
  void CloseAudio();
  static void AudioCallback(void* self, Uint8* stream, int len);
  void Deliver();
  void SetPauseKey(bool on);
  void SetPauseFocus(bool on);
  void PauseChanged(bool wasPaused);
  void ToggleFullscreen();
  void NoteWindow();
  bool AroundKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat);
  void PlayerKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat, bool around);
  void PadKeys();
  void ShowInTitle(const std::string& message);
  void UpdateTitle();
  void Screenshot();
  void ApplyVolume();
  void HoldWhilePaused();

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
  // The palette in the pixel format drawn, made again when either changes.
  std::array<uint32_t, 256> colours_{};
  std::array<uint8_t, 768> coloursPalette_{};
  uint32_t coloursFormat_ = SDL_PIXELFORMAT_UNKNOWN;
  // Scaling into the window's own pixels.
  std::vector<AxisTap> colTaps_, rowTaps_;
  std::vector<uint32_t> rowCache_;
  std::vector<uint32_t> converted_;  // for windows whose pixels are not 32 bits

  // Keyboard.
  KeyHandler keyboard_;
  bool stopPending_ = false;
  bool signalsOwned_ = false;
  bool enterHint_ = false;
  TimeOfDay lastNow_{};

  // Timer: ticks counted from the clock, less the time spent paused.
  TickHandler timer_;
  Clock::time_point timerStart_{};
  Clock::duration timerHeld_{};
  uint64_t ticksDelivered_ = 0;

  // What waits for the next wait: key bytes, and what the current wait has delivered.
  std::vector<uint8_t> pendingKeys_;
  std::vector<uint8_t> waitKeys_;
  uint32_t waitTicks_ = 0;
  WaitObserver waitObserver_;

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
  Clock::time_point pausedSince_{};

  // Speaker.
  SDL_AudioDeviceID audio_ = 0;
  bool audioInit_ = false;
  bool audioFailed_ = false;
  SquareTone tone_{48000};
};

}  // namespace qav

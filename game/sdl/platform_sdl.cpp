#include "platform_sdl.h"

#include <SDL_opengl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <thread>

#include "runerror.h"
#include "screenshot.h"

namespace qav {

// ---------------------------------------------------------------- pure helpers

ViewRect LetterboxRect(int outW, int outH) {
  ViewRect r;
  if (outW <= 0 || outH <= 0) return r;
  if (static_cast<int64_t>(outW) * 3 > static_cast<int64_t>(outH) * 4) {
    // Wider than 4:3: full height, bars left and right.
    r.h = outH;
    r.w = static_cast<int>((static_cast<int64_t>(outH) * 8 + 3) / 6);  // outH * 4 / 3, rounded
  } else {
    r.w = outW;
    r.h = static_cast<int>((static_cast<int64_t>(outW) * 6 + 4) / 8);  // outW * 3 / 4, rounded
  }
  r.x = (outW - r.w) / 2;
  r.y = (outH - r.h) / 2;
  return r;
}

ViewRect ViewRectFor(int outW, int outH, bool aspect, Scaling scaling) {
  if (outW <= 0 || outH <= 0) return ViewRect{};
  ViewRect r;
  if (scaling == Scaling::kWhole) {
    const int unitH = aspect ? 240 : 200;
    const int k = std::min(outW / 320, outH / unitH);
    if (k >= 1) {
      r.w = 320 * k;
      r.h = unitH * k;
      r.x = (outW - r.w) / 2;
      r.y = (outH - r.h) / 2;
      return r;
    }
  }
  if (aspect) return LetterboxRect(outW, outH);
  r.w = outW;
  r.h = outH;
  return r;
}

std::array<uint32_t, 256> PaletteToArgb(const std::array<uint8_t, 768>& palette) {
  std::array<uint32_t, 256> argb{};
  for (int i = 0; i < 256; ++i) {
    uint32_t r = ScaleComponent(palette[i * 3 + 0]);
    uint32_t g = ScaleComponent(palette[i * 3 + 1]);
    uint32_t b = ScaleComponent(palette[i * 3 + 2]);
    argb[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
  return argb;
}

std::vector<AxisTap> ScaleAxis(int src, int out) {
  std::vector<AxisTap> taps;
  if (src <= 0 || out <= 0 || src > 65535) return taps;
  taps.resize(static_cast<size_t>(out));
  const int64_t k = std::clamp((out + src - 1) / src, 1, 8);
  const int64_t big = src * k;  // the axis enlarged by the whole factor
  for (int o = 0; o < out; ++o) {
    // The centre of output pixel o on the enlarged axis, in 256ths: (o + 1/2) * big / out - 1/2.
    const int64_t u = std::max<int64_t>(0, (2 * o + 1) * big * 128 / out - 128);
    const int64_t i0 = u >> 8;
    const int64_t i1 = std::min(i0 + 1, big - 1);
    AxisTap& t = taps[static_cast<size_t>(o)];
    t.a = static_cast<uint16_t>(i0 / k);
    t.b = static_cast<uint16_t>(i1 / k);
    t.w = static_cast<uint16_t>(u & 255);
    if (t.a == t.b || t.w == 0) {
      t.b = t.a;
      t.w = 0;
    }
  }
  return taps;
}

std::vector<AxisTap> NearestAxis(int src, int out) {
  std::vector<AxisTap> taps;
  if (src <= 0 || out <= 0 || src > 65535) return taps;
  taps.resize(static_cast<size_t>(out));
  for (int o = 0; o < out; ++o) {
    const auto a = static_cast<uint16_t>((2 * int64_t(o) + 1) * src / (2 * int64_t(out)));
    taps[static_cast<size_t>(o)] = AxisTap{a, a, 0};
  }
  return taps;
}

namespace {

// p and q mixed channel by channel, w 256ths of q; each of the four bytes on its own.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t rb =
      (((p & 0x00FF00FFu) * v + (q & 0x00FF00FFu) * w + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag =
      (((p >> 8) & 0x00FF00FFu) * v + ((q >> 8) & 0x00FF00FFu) * w + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace

void ScalePicture(const uint8_t* screen, const std::array<uint32_t, 256>& lut,
                  const std::vector<AxisTap>& cols, const std::vector<AxisTap>& rows,
                  uint32_t* rowCache, uint8_t* out, int pitch) {
  const size_t w = cols.size();
  // Each row of the picture across first: the rows shown are copies or blends of two of these.
  for (int y = 0; y < 200; ++y) {
    const uint8_t* src = screen + y * 320;
    uint32_t* across = rowCache + static_cast<size_t>(y) * w;
    for (size_t x = 0; x < w; ++x) {
      const AxisTap t = cols[x];
      const uint32_t p = lut[src[t.a]];
      across[x] = t.w == 0 ? p : Blend(p, lut[src[t.b]], t.w);
    }
  }
  for (size_t y = 0; y < rows.size(); ++y) {
    const AxisTap t = rows[y];
    uint32_t* dst = reinterpret_cast<uint32_t*>(out + static_cast<ptrdiff_t>(y) * pitch);
    const uint32_t* a = rowCache + static_cast<size_t>(t.a) * w;
    if (t.w == 0) {
      std::memcpy(dst, a, w * sizeof(uint32_t));
      continue;
    }
    const uint32_t* b = rowCache + static_cast<size_t>(t.b) * w;
    for (size_t x = 0; x < w; ++x) dst[x] = Blend(a[x], b[x], t.w);
  }
}

// SDL's scancodes are the USB HID keyboard usages.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 && SDL_SCANCODE_UP == 0x52 &&
              SDL_SCANCODE_LCTRL == 0xE0 && SDL_SCANCODE_RGUI == 0xE7);
PcKey PcKeyFor(SDL_Scancode sc) { return PcKeyForUsage(static_cast<uint32_t>(sc)); }

std::string NoDisplayText(const char* display, const char* wayland, const std::string& why) {
  std::string named;
  if (display && *display) named = std::string("DISPLAY=") + display;
  if (wayland && *wayland)
    named += (named.empty() ? "" : " or ") + std::string("WAYLAND_DISPLAY=") + wayland;
  std::string text = "cannot open the display: ";
  if (named.empty()) return text + "no window system found (is DISPLAY set?)";
  text += "cannot reach the window system at " + named;
  if (!why.empty()) text += " (" + why + ")";
  return text;
}

SquareTone::SquareTone(int sampleRate, float volume)
    : rate_(sampleRate > 0 ? sampleRate : 48000), volume_(volume) {}

namespace {

// The correction that removes the aliasing of a jump of -2 at phase 0 (PolyBLEP).
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

void SquareTone::Fill(float* out, int samples) {
  // About 2 ms to full or to silence.
  const float fade = 1.0f / (0.002f * static_cast<float>(rate_));
  for (int i = 0; i < samples; ++i) {
    if (hz_ != 0) playingHz_ = hz_;
    float target = hz_ != 0 ? 1.0f : 0.0f;
    if (gain_ < target) gain_ = std::min(target, gain_ + fade);
    if (gain_ > target) gain_ = std::max(target, gain_ - fade);
    if (gain_ <= 0.0f || playingHz_ == 0) {
      out[i] = 0.0f;
      continue;
    }
    const double dt = std::min(0.5, static_cast<double>(playingHz_) / rate_);
    double v = phase_ < 0.5 ? 1.0 : -1.0;
    v += PolyBlep(phase_, dt);
    double half = phase_ + 0.5;
    if (half >= 1.0) half -= 1.0;
    v -= PolyBlep(half, dt);
    out[i] = static_cast<float>(v) * volume_ * gain_;
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
  }
}

size_t HeapCapacityFromEnv() {
  const char* s = std::getenv("QAV9J_HEAP_BYTES");
  if (!s || !*s) return Heap::kDefaultCapacity;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s, &end, 10);
  if (*end != '\0' || v == 0 || s[0] == '-') return Heap::kDefaultCapacity;
  return static_cast<size_t>(v);
}

// ---------------------------------------------------------------- stop signals

namespace {

// The only state a signal handler may touch; the event pump and the console read act on it.
volatile std::sig_atomic_t gStopSignal = 0;
bool gSignalsTaken = false;  // by one platform at a time
struct sigaction gOldInt, gOldTerm;

extern "C" void OnStopSignal(int) { gStopSignal = 1; }

}  // namespace

// ---------------------------------------------------------------- SdlPlatform

SdlPlatform::SdlPlatform(size_t heapCapacity) : Platform(heapCapacity) {
  // Ctrl+C and kill are ours for the whole run: Esc during play, a clean end before it.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!gSignalsTaken) {
    gStopSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, &gOldInt);
    sigaction(SIGTERM, &sa, &gOldTerm);
    gSignalsTaken = signalsOwned_ = true;
  }
}

SdlPlatform::~SdlPlatform() {
  RemoveTimer();
  RemoveKeyboard();
  CloseAudio();
  CloseWindow();
  if (signalsOwned_) {
    sigaction(SIGINT, &gOldInt, nullptr);
    sigaction(SIGTERM, &gOldTerm, nullptr);
    gSignalsTaken = signalsOwned_ = false;
  }
}

// --- display

void SdlPlatform::SetGraphicsMode() {
  Platform::SetGraphicsMode();
  if (!window_) OpenWindow();
  Present();
}

void SdlPlatform::SetTextMode() {
  Platform::SetTextMode();
  CloseWindow();
}

bool WindowPlaceReachable(const std::vector<SDL_Rect>& displays, WindowSize size, int x, int y) {
  // In 64 bits: a corner and a size from a file may add up beyond an int.
  const int64_t gripW = std::min(size.w, kGripWidth), gripH = std::min(size.h, kGripHeight);
  const int64_t left = x, right = int64_t{x} + size.w, top = y, bottom = int64_t{y} + gripH;
  for (const SDL_Rect& d : displays) {
    const int64_t across =
        std::min<int64_t>(right, int64_t{d.x} + d.w) - std::max<int64_t>(left, d.x);
    if (gripW > 0 && gripH > 0 && across >= gripW && top >= d.y && bottom <= int64_t{d.y} + d.h)
      return true;
  }
  return false;
}

namespace {

// Where windows may go: each display's area less its panels, or all of it when SDL cannot say.
std::vector<SDL_Rect> UsableDisplays() {
  std::vector<SDL_Rect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
      displays.push_back(r);
  }
  return displays;
}

}  // namespace

// A display to open the window on, or DisplayError saying why there is none.
void SdlPlatform::EnsureVideo() {
  if (!videoInit_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      throw DisplayError(
          NoDisplayText(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), SDL_GetError()));
    }
    videoInit_ = true;
    // Gamepads come and go as events; without their subsystem the keyboard still plays.
    padsInit_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // The window's own pixels when we draw them, not a texture of a renderer behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display SDL falls back to drivers that show nothing; those only on request.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* wanted = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver && (!wanted || !*wanted) &&
        (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
      CloseWindow();
      throw DisplayError(NoDisplayText(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), ""));
    }
  }
}

void SdlPlatform::OpenWindow() {
  EnsureVideo();
  // The largest whole multiple of 320x240 that leaves room on the desktop.
  int k = 2;
  SDL_DisplayMode desk;
  if (SDL_GetDesktopDisplayMode(0, &desk) == 0) {
    k = std::max(1, std::min({(desk.w * 9 / 10) / 320, (desk.h * 9 / 10) / 240, 4}));
  }
  int w = 320 * k, h = 240 * k;
  if (planSize_) {
    w = planSize_->w;
    h = planSize_->h;
  }
  // A place off every display of today (one unplugged since) is centred on the first instead;
  // the place noted at the end is then where the window really was.
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  if (planPosition_ && !planPosition_->centered &&
      WindowPlaceReachable(UsableDisplays(), WindowSize{w, h}, planPosition_->x,
                           planPosition_->y)) {
    x = planPosition_->x;
    y = planPosition_->y;
  }
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  if (planFullscreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("QAV9J", x, y, w, h, flags);
  if (!window_) {
    std::string why = SDL_GetError();
    CloseWindow();
    throw DisplayError("cannot open the window: " + why);
  }
  // Shown once it is drawn into: a renderer may make the window anew (a new window id).
  // No vsync: a present must not stretch the frame beyond its work and its 30 ms wait.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  const bool chosen = named && *named;
  // Drivers without a display draw in memory: no renderer could do better than our own pass.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const bool inMemory = driver == "dummy" || driver == "offscreen";
  if (chosen || !inMemory) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (!chosen && (!renderer_ || SoftwareRasterizer())) {
    // Drawn by the processor anyway: one scaling pass of our own straight into the window's
    // pixels costs a fraction of a renderer's upload and two filtered passes.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (SDL_GetWindowSurface(window_)) {
      SDL_StopTextInput();
      SDL_ShowWindow(window_);
      needsRedraw_ = true;
      return;
    }
  }
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) {
    std::string why = SDL_GetError();
    CloseWindow();
    throw DisplayError("cannot draw into the window: " + why);
  }
  frame_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  if (!frame_) {
    std::string why = SDL_GetError();
    CloseWindow();
    throw DisplayError("cannot make the picture texture: " + why);
  }
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  SDL_StopTextInput();
  SDL_ShowWindow(window_);
  needsRedraw_ = true;
}

void SdlPlatform::CloseWindow() {
  NoteWindow();
  if (scaled_) SDL_DestroyTexture(scaled_);
  if (frame_) SDL_DestroyTexture(frame_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  scaled_ = nullptr;
  frame_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  scaleX_ = scaleY_ = 0;
  shownValid_ = false;
  colTaps_.clear();
  rowTaps_.clear();
  for (SDL_GameController* pad : pads_) SDL_GameControllerClose(pad);
  pads_.clear();
  if (padsInit_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  padsInit_ = false;
  if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoInit_ = false;
}

// The intermediate target for an output of outW x outH: the picture enlarged by whole
// factors to at least the size it is shown at, so the final linear pass only shrinks a little.
bool SdlPlatform::EnsureScaleTexture(int viewW, int viewH) {
  if (!SDL_RenderTargetSupported(renderer_)) return false;
  const ViewRect r{0, 0, viewW, viewH};
  int sx = std::max(1, std::min(8, (r.w + 319) / 320));
  int sy = std::max(1, std::min(8, (r.h + 199) / 200));
  if (scaled_ && sx == scaleX_ && sy == scaleY_) return true;
  if (scaled_) SDL_DestroyTexture(scaled_);
  scaled_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              320 * sx, 200 * sy);
  if (!scaled_) {
    scaleX_ = scaleY_ = 0;
    return false;
  }
  SDL_SetTextureScaleMode(scaled_, SDL_ScaleModeLinear);
  scaleX_ = sx;
  scaleY_ = sy;
  return true;
}

// True when the renderer draws with the processor: SDL's own software renderer, or OpenGL on
// a software rasterizer (as under Xvfb).
bool SdlPlatform::SoftwareRasterizer() {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (!info.name || std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
    return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr;
  if (!text) return false;
  std::string name(reinterpret_cast<const char*>(text));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "gdi generic"}) {
    if (name.find(soft) != std::string::npos) return true;
  }
  return false;
}

const std::array<uint32_t, 256>& SdlPlatform::Colours(const SDL_PixelFormat* format) {
  const uint32_t id = format ? format->format : static_cast<uint32_t>(SDL_PIXELFORMAT_ARGB8888);
  if (id == coloursFormat_ && Palette() == coloursPalette_) return colours_;
  colours_ = PaletteToArgb(Palette());
  if (id != SDL_PIXELFORMAT_ARGB8888) {
    for (uint32_t& c : colours_) c = SDL_MapRGB(format, (c >> 16) & 255, (c >> 8) & 255, c & 255);
  }
  coloursFormat_ = id;
  coloursPalette_ = Palette();
  return colours_;
}

void SdlPlatform::DrawWithRenderer() {
  const auto& argb = Colours(nullptr);
  const uint8_t* screen = ScreenMemory();
  for (int i = 0; i < PAGESIZE; ++i) pixels_[i] = argb[screen[i]];
  SDL_UpdateTexture(frame_, nullptr, pixels_.data(), 320 * 4);

  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(renderer_, &outW, &outH);
  const ViewRect view = ViewRectFor(outW, outH, aspect_, scaling_);
  const SDL_Rect dst{view.x, view.y, view.w, view.h};
  SDL_Texture* shown = frame_;
  // Smooth: enlarged by whole factors first, so that the last, linear pass blends only where a
  // pixel of the window straddles two of the picture.
  if (scaling_ == Scaling::kSmooth && EnsureScaleTexture(view.w, view.h) &&
      SDL_SetRenderTarget(renderer_, scaled_) == 0) {
    SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    shown = scaled_;
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, shown, nullptr, &dst);
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::DrawIntoSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const ViewRect view = ViewRectFor(surface->w, surface->h, aspect_, scaling_);
  if (view.w <= 0 || view.h <= 0) return;
  if (colTaps_.size() != static_cast<size_t>(view.w) ||
      rowTaps_.size() != static_cast<size_t>(view.h)) {
    const bool smooth = scaling_ == Scaling::kSmooth;
    colTaps_ = smooth ? ScaleAxis(320, view.w) : NearestAxis(320, view.w);
    rowTaps_ = smooth ? ScaleAxis(200, view.h) : NearestAxis(200, view.h);
  }
  rowCache_.resize(static_cast<size_t>(200) * view.w);

  const SDL_PixelFormat* format = surface->format;
  const Uint32 black = SDL_MapRGB(format, 0, 0, 0);
  const SDL_Rect bars[4] = {{0, 0, view.x, surface->h},
                            {view.x + view.w, 0, surface->w - view.x - view.w, surface->h},
                            {view.x, 0, view.w, view.y},
                            {view.x, view.y + view.h, view.w, surface->h - view.y - view.h}};
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(surface, &bar, black);
  }
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  uint8_t* dst = static_cast<uint8_t*>(surface->pixels) +
                 static_cast<ptrdiff_t>(view.y) * surface->pitch + view.x * format->BytesPerPixel;
  const bool direct = SDL_PIXELTYPE(format->format) == SDL_PIXELTYPE_PACKED32 &&
                      SDL_PIXELLAYOUT(format->format) == SDL_PACKEDLAYOUT_8888;
  if (direct) {
    ScalePicture(ScreenMemory(), Colours(format), colTaps_, rowTaps_, rowCache_.data(), dst,
                 surface->pitch);
  } else {
    converted_.resize(static_cast<size_t>(view.w) * view.h);
    ScalePicture(ScreenMemory(), Colours(nullptr), colTaps_, rowTaps_, rowCache_.data(),
                 reinterpret_cast<uint8_t*>(converted_.data()), view.w * 4);
    SDL_ConvertPixels(view.w, view.h, SDL_PIXELFORMAT_ARGB8888, converted_.data(), view.w * 4,
                      format->format, dst, surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window_);
}

void SdlPlatform::Present() {
  if (!window_) return;
  // An unchanged picture is already in the window; only the window itself can ask for more.
  const uint8_t* screen = ScreenMemory();
  const bool unchanged = shownValid_ && !needsRedraw_ && Palette() == shownPalette_ &&
                         std::memcmp(screen, shownScreen_.data(), PAGESIZE) == 0;
  if (!unchanged) {
    if (renderer_) {
      DrawWithRenderer();
    } else {
      DrawIntoSurface();
    }
    std::memcpy(shownScreen_.data(), screen, PAGESIZE);
    shownPalette_ = Palette();
    shownValid_ = true;
    ++framesDrawn_;
  }
  lastPresent_ = Clock::now();
  needsRedraw_ = false;
  PumpEvents();
}

void SdlPlatform::Refresh() {
  PumpEvents();
  if (window_ && (needsRedraw_ || Clock::now() - lastPresent_ >= std::chrono::milliseconds(15)))
    Present();
}

bool SdlPlatform::ReadShown(std::vector<uint32_t>& argb, int& w, int& h) {
  if (!window_) return false;
  if (renderer_) {
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    argb.resize(static_cast<size_t>(w) * h);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) ==
           0;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return false;
  w = surface->w;
  h = surface->h;
  argb.resize(static_cast<size_t>(w) * h);
  return SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch,
                           SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4) == 0;
}

// --- the player's settings

void SdlPlatform::SetScalingMode(bool aspect, Scaling scaling) {
  aspect_ = aspect;
  scaling_ = scaling;
  colTaps_.clear();
  rowTaps_.clear();
  needsRedraw_ = true;
}

void SdlPlatform::SetVolume(int volume) {
  volume_ = std::clamp(volume, 0, 100);
  ApplyVolume();
}

void SdlPlatform::SetMuted(bool muted) {
  muted_ = muted;
  ApplyVolume();
}

// Only the level changes: a beep still takes its time, since the game's timing counts on it.
void SdlPlatform::ApplyVolume() {
  const float level = muted_ ? 0.0f : kToneLevel * static_cast<float>(volume_) / 100.0f;
  if (!audio_) {
    tone_.SetVolume(level);
    return;
  }
  SDL_LockAudioDevice(audio_);
  tone_.SetVolume(level);
  SDL_UnlockAudioDevice(audio_);
}

void SdlPlatform::SetWindowPlan(std::optional<WindowSize> size,
                                std::optional<WindowPosition> position, bool fullscreen) {
  planSize_ = size;
  planPosition_ = position;
  planFullscreen_ = fullscreen;
}

bool SdlPlatform::LastWindow(WindowSize& size, WindowPosition& position, bool& fullscreen) const {
  if (!windowNoted_) return false;
  size = lastSize_;
  position = lastPosition_;
  fullscreen = lastFullscreen_;
  return true;
}

// Keeps the window's size and place while it is not full screen, for the next game.
void SdlPlatform::NoteWindow() {
  if (!window_) return;
  lastFullscreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (!lastFullscreen_) {
    SDL_GetWindowSize(window_, &lastSize_.w, &lastSize_.h);
    lastPosition_.centered = false;
    SDL_GetWindowPosition(window_, &lastPosition_.x, &lastPosition_.y);
  }
  windowNoted_ = true;
}

void SdlPlatform::ToggleFullscreen() {
  if (!window_) return;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full) NoteWindow();
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  lastFullscreen_ = !full;
  needsRedraw_ = true;
}

// The keys around the game: full screen and the speaker's level. True when the key is taken
// here and the game never sees it.
bool SdlPlatform::AroundKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat) {
  const bool press = down && !repeat;
  switch (sc) {
    case SDL_SCANCODE_F11:
      if (press) ToggleFullscreen();
      return true;
    case SDL_SCANCODE_F12:
      if (press) Screenshot();
      return true;
    case SDL_SCANCODE_F9:
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE:
      if (press) SetMuted(!muted_);
      if (press) ShowInTitle(muted_ ? "sound off" : "sound on");
      return true;
    case SDL_SCANCODE_F7:
    case SDL_SCANCODE_VOLUMEDOWN:
      if (down) SetVolume(volume_ - 10);
      if (down) ShowInTitle("volume " + std::to_string(volume_) + "%");
      return true;
    case SDL_SCANCODE_F8:
    case SDL_SCANCODE_VOLUMEUP:
      if (down) SetVolume(volume_ + 10);
      if (down) ShowInTitle("volume " + std::to_string(volume_) + "%");
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      // Alt+Enter: full screen, and the game still sees both keys, as it always did.
      if (press && (mod & KMOD_ALT)) ToggleFullscreen();
      return false;
    default: return false;
  }
}

// --- events and keyboard

void SdlPlatform::PumpEvents() {
  if (videoInit_) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
  }
  if (!titleMessage_.empty() && Clock::now() >= titleUntil_) {
    titleMessage_.clear();
    UpdateTitle();
  }
  TakeStopRequest();
}

// Nothing is printed during play: what the keys around the game did shows in the title.
void SdlPlatform::ShowInTitle(const std::string& message) {
  titleMessage_ = message;
  titleUntil_ = Clock::now() + std::chrono::seconds(3);
  UpdateTitle();
}

void SdlPlatform::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  UpdateTitle();
}

void SdlPlatform::UpdateTitle() {
  if (!window_) return;
  std::string title = Paused() ? "QAV9J (paused)" : "QAV9J";
  if (!hint_.empty()) title += " - " + hint_;
  if (!titleMessage_.empty()) title += " - " + titleMessage_;
  if (title != SDL_GetWindowTitle(window_)) SDL_SetWindowTitle(window_, title.c_str());
}

// The 320x200 picture as the game shows it, into the player's pictures folder.
void SdlPlatform::Screenshot() {
  const std::filesystem::path folder = PicturesFolder(
      std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), std::getenv("XDG_PICTURES_DIR"));
  std::filesystem::path written;
  std::string error;
  if (folder.empty()) {
    ShowInTitle("no pictures folder for the screenshot (HOME is not set)");
  } else if (SaveScreenshot(folder, ScreenMemory(), Palette(), written, error)) {
    ShowInTitle("saved " + written.string());
  } else {
    ShowInTitle("screenshot failed: " + error);
  }
}

void SdlPlatform::TakeStopRequest() {
  if (gStopSignal) {
    gStopSignal = 0;
    stopPending_ = true;
  }
  if (!stopPending_) return;
  stopPending_ = false;
  // During play a request to stop is the player's Esc; before it, nothing is left to lose.
  if (keyboard_) {
    SetPauseKey(false);
    SetPauseFocus(false);
    SendKey(Make(Scan::Esc));
    SendKey(Break(Scan::Esc));
  } else {
    NoSound();  // a warning beep may be sounding
    throw ProgramExit(0);
  }
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT: stopPending_ = true; break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) stopPending_ = true;
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        needsRedraw_ = true;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
          e.window.event == SDL_WINDOWEVENT_MOVED) {
        NoteWindow();
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetPauseFocus(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetPauseFocus(false);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Scancode sc = e.key.keysym.scancode;
      // A key the player has bound stands in for its target, whatever else it would do.
      const auto bound = std::find_if(keyBindings_.begin(), keyBindings_.end(),
                                      [sc](const KeyBinding& b) { return b.key == sc; });
      PlayerKey(bound != keyBindings_.end() ? bound->target : sc, e.key.keysym.mod,
                e.type == SDL_KEYDOWN, e.key.repeat != 0, bound == keyBindings_.end());
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) pads_.push_back(pad);
      break;
    case SDL_CONTROLLERDEVICEREMOVED: {
      padKeys_.clear();
      padMapper_.Reset(e.cdevice.which, padKeys_);
      PadKeys();
      for (auto it = pads_.begin(); it != pads_.end(); ++it) {
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
          SDL_GameControllerClose(*it);
          pads_.erase(it);
          break;
        }
      }
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      padKeys_.clear();
      padMapper_.Button(e.cbutton.which, static_cast<SDL_GameControllerButton>(e.cbutton.button),
                        e.type == SDL_CONTROLLERBUTTONDOWN, padKeys_);
      PadKeys();
      break;
    case SDL_CONTROLLERAXISMOTION:
      padKeys_.clear();
      padMapper_.Axis(e.caxis.which, static_cast<SDL_GameControllerAxis>(e.caxis.axis),
                      e.caxis.value, padKeys_);
      PadKeys();
      break;
    default: break;
  }
}

// A key of the player's, from the keyboard or the gamepad: a key around the game (unless it
// stands in for another), the pause, or the bytes of a PC key for the game.
void SdlPlatform::PlayerKey(SDL_Scancode sc, Uint16 mod, bool down, bool repeat, bool around) {
  if (around && AroundKey(sc, mod, down, repeat)) return;
  if (sc == SDL_SCANCODE_PAUSE) {
    if (down && !repeat) SetPauseKey(!pauseKey_);
    return;
  }
  if (sc == SDL_SCANCODE_ESCAPE && down) SetPauseKey(false);  // Esc ends a pause too
  uint8_t bytes[2];
  const int n = PcKeyBytes(PcKeyFor(sc), down, bytes);  // a repeat sends the make code again
  for (int i = 0; i < n; ++i) SendKey(bytes[i]);
}

void SdlPlatform::PadKeys() {
  for (const PadKeyEvent& k : padKeys_) PlayerKey(k.target, KMOD_NONE, k.down, false, true);
}

void SdlPlatform::SetPadBindings(const std::vector<PadBinding>& bindings) {
  std::vector<PadKeyEvent> released;
  padMapper_.ResetAll(released);
  padMapper_ = PadMapper(bindings);
}

// Kept for the next wait; without a handler nothing would take the byte.
void SdlPlatform::SendKey(uint8_t byte) {
  if (keyboard_) pendingKeys_.push_back(byte);
}

void SdlPlatform::InstallKeyboard(KeyHandler handler) {
  keyboard_ = std::move(handler);
  pendingKeys_.clear();
  pendingKeys_.reserve(256);
  waitKeys_.reserve(256);
}

void SdlPlatform::RemoveKeyboard() {
  keyboard_ = nullptr;
  pendingKeys_.clear();
}

// --- timer and waits

void SdlPlatform::InstallTimer(TickHandler handler) {
  timer_ = std::move(handler);
  timerStart_ = Clock::now();
  timerHeld_ = Clock::duration::zero();
  ticksDelivered_ = 0;
  pauseKey_ = false;
  if (Paused()) PauseChanged(false);  // the window lost the focus while the world loaded
}

void SdlPlatform::RemoveTimer() { timer_ = nullptr; }

bool SdlPlatform::Paused() const { return keyboard_ && timer_ && (pauseKey_ || pauseFocus_); }

// The key bytes that came since the last wait, and the ticks that fell due, to the game.
void SdlPlatform::Deliver() {
  for (uint8_t b : pendingKeys_) {
    if (!keyboard_) break;
    keyboard_(b);
    waitKeys_.push_back(b);
  }
  pendingKeys_.clear();
  if (!timer_) return;
  const uint64_t due = TicksDue(Clock::now() - timerStart_ - timerHeld_);
  for (; ticksDelivered_ < due; ++ticksDelivered_) {
    timer_();
    ++waitTicks_;
  }
}

void SdlPlatform::Delay(uint32_t ms) {
  Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  waitKeys_.clear();
  waitTicks_ = 0;
  for (;;) {
    PumpEvents();
    if (needsRedraw_ && window_) Present();  // uncovered or resized while we wait
    if (Paused()) {
      // The wait goes on after the pause for as long as it had left.
      const Clock::time_point held = Clock::now();
      HoldWhilePaused();
      until += Clock::now() - held;
      continue;
    }
    Deliver();
    const auto left = until - Clock::now();
    if (left <= Clock::duration::zero()) break;
    // Slices keep a redraw, a pause and a stop signal prompt while the caller waits.
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(10)));
  }
  if (waitObserver_ && keyboard_ && timer_) waitObserver_(ms, waitTicks_, waitKeys_);
}

void SdlPlatform::HoldWhilePaused() {
  while (Paused()) {
    SDL_Event e;
    if (videoInit_ && SDL_WaitEventTimeout(&e, 100)) HandleEvent(e);
    if (!videoInit_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PumpEvents();
    if (needsRedraw_ && window_) Present();
  }
}

void SdlPlatform::SetPauseKey(bool on) {
  const bool was = Paused();
  pauseKey_ = on;
  PauseChanged(was);
}

void SdlPlatform::SetPauseFocus(bool on) {
  const bool was = Paused();
  pauseFocus_ = on;
  PauseChanged(was);
}

// The timer holds its ticks while paused, so that play goes on as if no time had passed.
void SdlPlatform::PauseChanged(bool wasPaused) {
  const bool paused = Paused();
  if (paused == wasPaused) return;
  if (paused) {
    pausedSince_ = Clock::now();
  } else {
    timerHeld_ += Clock::now() - pausedSince_;
  }
  UpdateTitle();
}

TimeOfDay SdlPlatform::Now() {
  lastNow_ = LocalTimeOfDay();
  return lastNow_;
}

// --- speaker

void SdlPlatform::OpenAudio() {
  if (audio_ || audioFailed_) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 10 ms: a 100 ms beep starts and stops on time
  want.callback = &SdlPlatform::AudioCallback;
  want.userdata = this;
  auto tryOpen = [&]() -> bool {
    if (!audioInit_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      audioInit_ = true;
    }
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    return audio_ != 0;
  };
  if (!tryOpen()) {
    // No sound hardware: SDL does not fall back by itself, so play silently on its dummy driver.
    if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioInit_ = false;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (!tryOpen()) {
      if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioInit_ = false;
      audioFailed_ = true;  // the game goes on without a speaker
      return;
    }
  }
  tone_ = SquareTone(have.freq);
  ApplyVolume();
  SDL_PauseAudioDevice(audio_, 0);
}

void SdlPlatform::CloseAudio() {
  if (audio_) SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  if (audioInit_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioInit_ = false;
}

void SdlPlatform::AudioCallback(void* self, Uint8* stream, int len) {
  auto* p = static_cast<SdlPlatform*>(self);
  p->tone_.Fill(reinterpret_cast<float*>(stream), len / static_cast<int>(sizeof(float)));
}

void SdlPlatform::Sound(uint16_t hz) {
  if (muted_ && !audio_) return;  // silent from the start: no sound device is needed
  OpenAudio();
  if (!audio_) return;
  SDL_LockAudioDevice(audio_);
  tone_.SetFrequency(hz);
  SDL_UnlockAudioDevice(audio_);
}

void SdlPlatform::NoSound() {
  if (!audio_) return;
  SDL_LockAudioDevice(audio_);
  tone_.SetFrequency(0);
  SDL_UnlockAudioDevice(audio_);
}

// --- console

void SdlPlatform::Write(const std::string& text) { std::cout << text << std::flush; }

bool SdlPlatform::ReadLine(std::string& line) {
  // Without a display the player would press Enter for nothing: say so before the prompt.
  EnsureVideo();
  if (enterHint_ && isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
    // On a terminal the start-up would otherwise look hung.
    std::cerr << "QAV9J: press Enter to start the game (Esc ends it). To take off, open the\n"
                 "engine with Up and lift the nose for a moment with comma or Left."
              << std::endl;
    enterHint_ = false;
  }
  // Byte by byte, with an eye on the stop signals while the player thinks.
  line.clear();
  for (;;) {
    TakeStopRequest();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, 50);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    char c = 0;
    const ssize_t n = ready < 0 ? -1 : read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();  // the end of input (or an unreadable console)
    if (c == '\n') return true;
    line += c;
  }
}

void SdlPlatform::WriteError(const std::string& text) { std::cerr << text << std::flush; }

void SdlPlatform::FatalBox(const std::string& text) {
  // A player who started the game from a desktop has no terminal to read the message on.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return;
  const char* off = std::getenv("QAV9J_NO_MESSAGE_BOX");
  if (off && *off && std::string(off) != "0") return;
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  const std::string shown = text + "\n\nQAV9J reads its data files from the folder it plays in" +
                            (folder.empty() ? "." : ", which was:\n" + folder);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QAV9J", shown.c_str(), window_);
}

}  // namespace qav

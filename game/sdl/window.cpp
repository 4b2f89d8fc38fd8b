// The window: opened on the display the player left it, showing the screen memory scaled,
// with the player's hints and messages in its title.
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "fault_hook.h"
#include "platform_sdl.h"
#include "screenshot.h"

namespace qav {

namespace {
// The timeline's colours, 0xRRGGBB: a dark track, the part played, a light marker.
constexpr uint32_t kTrackColour = 0x202830, kPlayedColour = 0x3c5a82, kMarkerColour = 0xe8e8e8;
}  // namespace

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
  if (seek_) h += h / 15;  // the timeline's strip below the picture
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
  const ViewRect view = ViewRectFor(outW, outH - TimelineStrip(outH), aspect_, scaling_);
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
  if (seek_) {
    const TimelineRects t = TimelineLayout(outW, outH, timelinePart_);
    for (const auto& [r, c] : {std::pair{t.track, kTrackColour}, std::pair{t.played, kPlayedColour},
                               std::pair{t.marker, kMarkerColour}}) {
      const SDL_Rect rect{r.x, r.y, r.w, r.h};
      SDL_SetRenderDrawColor(renderer_, (c >> 16) & 255, (c >> 8) & 255, c & 255, 255);
      if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &rect);
    }
    drawnMarkerX_ = t.marker.x;
  }
  outW_ = outW;
  outH_ = outH;
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::DrawIntoSurface() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const ViewRect view =
      ViewRectFor(surface->w, surface->h - TimelineStrip(surface->h), aspect_, scaling_);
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
  if (seek_) {
    const TimelineRects t = TimelineLayout(surface->w, surface->h, timelinePart_);
    for (const auto& [r, c] : {std::pair{t.track, kTrackColour}, std::pair{t.played, kPlayedColour},
                               std::pair{t.marker, kMarkerColour}}) {
      SDL_Rect rect{r.x, r.y, r.w, r.h};
      if (r.w > 0 && r.h > 0)
        SDL_FillRect(surface, &rect, SDL_MapRGB(format, (c >> 16) & 255, (c >> 8) & 255, c & 255));
    }
    drawnMarkerX_ = t.marker.x;
  }
  outW_ = surface->w;
  outH_ = surface->h;
  SDL_UpdateWindowSurface(window_);
}

void SdlPlatform::Present() {
  if (!window_) return;
#ifdef QAV_FAULT_HOOKS
  // Frames shown in play: the redraws the window asks for are not the game's.
  static const std::optional<uint32_t> displayFailsAt = FaultFrame("display");
  if (InPlay() && displayFailsAt && playPresents_++ == *displayFailsAt)
    throw DisplayError("the display went away (the tests' fault hook)");
#endif
  Draw();
}

// The screen memory into the window, unless it is there already.
void SdlPlatform::Draw() {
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

void SdlPlatform::SetScalingMode(bool aspect, Scaling scaling) {
  aspect_ = aspect;
  scaling_ = scaling;
  colTaps_.clear();
  rowTaps_.clear();
  needsRedraw_ = true;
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
  std::string title = Paused() ? titleName_ + " (paused)" : titleName_;
  if (!hint_.empty()) title += " - " + hint_;
  if (!titleMessage_.empty()) title += " - " + titleMessage_;
  if (title != SDL_GetWindowTitle(window_)) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlPlatform::SetTimeline(std::function<void(double)> seek) { seek_ = std::move(seek); }

void SdlPlatform::SetTimelinePart(double part) {
  timelinePart_ = part;
  // Drawn again only when the marker moves by a pixel.
  if (seek_ && window_ && TimelineLayout(outW_, outH_, part).marker.x != drawnMarkerX_)
    needsRedraw_ = true;
}

void SdlPlatform::SetTitleName(const std::string& name) {
  titleName_ = name;
  UpdateTitle();
}

// A press in the timeline's strip, and a drag from there, seek along it; window coordinates.
void SdlPlatform::TimelineMouse(int x, int y, bool press) {
  if (!seek_ || !window_) return;
  int winW = 0, winH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  if (winW <= 0 || winH <= 0 || outW_ <= 0 || outH_ <= 0) return;
  const int64_t outX = int64_t{x} * outW_ / winW, outY = int64_t{y} * outH_ / winH;
  if (press) dragging_ = outY >= outH_ - TimelineStrip(outH_);
  if (!dragging_) return;
  const TimelineRects t = TimelineLayout(outW_, outH_, 0);
  const double along = static_cast<double>(outX - t.marker.w / 2) / std::max(1, outW_ - t.marker.w);
  seek_(std::clamp(along, 0.0, 1.0));
}

// The 320x200 picture as the game shows it, into the player's pictures folder.
void SdlPlatform::Screenshot() {
  const std::filesystem::path folder = UserPicturesFolder();
  std::filesystem::path written;
  std::string error;
  if (folder.empty()) {
#ifdef _WIN32
    ShowInTitle("no pictures folder for the screenshot (Windows names none)");
#else
    ShowInTitle("no pictures folder for the screenshot (HOME is not set)");
#endif
  } else if (SaveScreenshot(folder, ScreenMemory(), Palette(), written, error)) {
    ShowInTitle("saved " + written.string());
  } else {
    ShowInTitle("screenshot failed: " + error);
  }
}

}  // namespace qav

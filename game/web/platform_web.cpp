#include "platform_web.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace qav {

// ---------------------------------------------------------------- the page's side
// The page (index.html) holds a <pre id="console">, a <p id="prompt"> (its own <p id="status">
// belongs to the loader), a <p id="hint"> beside the canvas and a 320x200 <canvas id="screen">
// scaled by CSS; these reach them.

// clang-format off
EM_JS(void, qav_web_text, (const char* text, int error), {
  const pre = document.getElementById('console');
  if (!pre) return;
  const span = document.createElement('span');
  if (error) span.className = 'error';
  span.textContent = UTF8ToString(text);
  pre.appendChild(span);
  pre.scrollTop = pre.scrollHeight;
});

EM_JS(void, qav_web_prompt, (const char* text), {
  const p = document.getElementById('prompt');
  if (p) p.textContent = UTF8ToString(text);
});

EM_JS(void, qav_web_hint, (const char* text), {
  const p = document.getElementById('hint');
  if (!p) return;
  p.textContent = UTF8ToString(text);
  p.hidden = !p.textContent;
});

EM_JS(void, qav_web_start_button, (int shown), {
  const b = document.getElementById('start');
  if (b) b.hidden = !shown;
});

EM_JS(void, qav_web_draw, (const uint32_t* rgba), {
  if (!Module.qavScreen) {
    const canvas = document.getElementById('screen');
    const ctx = canvas.getContext('2d');
    Module.qavScreen = {ctx: ctx, image: ctx.createImageData(320, 200)};
  }
  const s = Module.qavScreen;
  s.image.data.set(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4));
  s.ctx.putImageData(s.image, 0, 0);
});

EM_JS(int, qav_web_hidden, (), { return document.hidden ? 1 : 0; });

EM_JS(void, qav_web_graphics, (int on), {
  const canvas = document.getElementById('screen');
  if (canvas) canvas.classList.toggle('off', !on);
});

// Web Audio may start only in answer to the player: this runs inside a key event's handler.
EM_JS(void, qav_web_audio_start, (), {
  if (Module.qavAudio) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  const ctx = new Context();
  const osc = ctx.createOscillator();
  const gain = ctx.createGain();
  osc.type = 'square';
  gain.gain.value = 0;
  osc.connect(gain);
  gain.connect(ctx.destination);
  osc.start();
  Module.qavAudio = {ctx: ctx, osc: osc, gain: gain, hz: 0};
  // The page's sound controls change the level of a tone already sounding.
  Module.qavLevelChanged = () => {
    const a = Module.qavAudio;
    a.gain.gain.setTargetAtTime(a.hz > 0 ? Module.qavLevel() : 0, a.ctx.currentTime, 0.003);
  };
});

// A short glide on the level so that starting and stopping do not click. The level is the
// page's (its Sound box and volume), read at every change of the tone.
EM_JS(void, qav_web_tone, (int hz), {
  const a = Module.qavAudio;
  if (!a) return;
  const t = a.ctx.currentTime;
  a.hz = hz;
  if (hz > 0) a.osc.frequency.setValueAtTime(hz, t);
  const level = Module.qavLevel ? Module.qavLevel() : 0.08;
  a.gain.gain.setTargetAtTime(hz > 0 ? level : 0, t, 0.003);
});

EM_JS(void, qav_web_paused, (int paused), {
  document.title = paused ? 'QAV9J (paused)' : 'QAV9J';
});
// clang-format on

// ---------------------------------------------------------------- keys and ticks

namespace {

EM_BOOL OnKey(int eventType, const EmscriptenKeyboardEvent* e, void* self) {
  auto* p = static_cast<WebPlatform*>(self);
  const bool taken = p->KeyEvent(e->code, eventType == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat);
  // The browser keeps its own shortcuts (Ctrl+R, F5, F11, F12) while the game sees the keys.
  const std::string code = e->code;
  const bool browserKey =
      (code.size() >= 2 && code[0] == 'F' && std::isdigit(static_cast<unsigned char>(code[1]))) ||
      ((e->ctrlKey || e->metaKey) && code.rfind("Control", 0) != 0);
  return taken && !browserKey;
}

EM_BOOL OnStartClick(int, const EmscriptenMouseEvent*, void* self) {
  static_cast<WebPlatform*>(self)->StartClicked();
  return EM_TRUE;
}

EM_BOOL OnBlur(int, const EmscriptenFocusEvent*, void* self) {
  static_cast<WebPlatform*>(self)->ReleaseHeldKeys();
  return EM_FALSE;
}

}  // namespace

// ---------------------------------------------------------------- the platform

WebPlatform::WebPlatform() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &OnKey);
  // The window's own blur only: without capture, the page's elements losing the focus do not count.
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, &OnBlur);
  emscripten_set_click_callback("#start", this, EM_TRUE, &OnStartClick);
}

WebPlatform::~WebPlatform() {
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  emscripten_set_click_callback("#start", nullptr, EM_TRUE, nullptr);
  qav_web_tone(0);
}

void WebPlatform::SetGraphicsMode() {
  Platform::SetGraphicsMode();
  qav_web_graphics(1);
  Present();
}

void WebPlatform::SetTextMode() {
  Platform::SetTextMode();
  qav_web_graphics(0);
}

void WebPlatform::ShowPicture(const uint8_t* screen, const std::array<uint8_t, 768>& palette) {
  if (!InGraphicsMode()) return;
  if (!coloursValid_ || coloursPalette_ != palette) {
    for (int i = 0; i < 256; ++i) {
      // RGBA bytes in memory order on a little-endian machine.
      const uint32_t r = ScaleComponent(palette[i * 3 + 0]);
      const uint32_t g = ScaleComponent(palette[i * 3 + 1]);
      const uint32_t b = ScaleComponent(palette[i * 3 + 2]);
      colours_[i] = 0xFF000000u | (b << 16) | (g << 8) | r;
    }
    coloursPalette_ = palette;
    coloursValid_ = true;
  }
  for (int i = 0; i < PAGESIZE; ++i) rgba_[i] = colours_[screen[i]];
  qav_web_draw(rgba_.data());
}

void WebPlatform::UnlockAudio() {
  if (audioUnlocked_) return;
  audioUnlocked_ = true;
  qav_web_audio_start();
  if (toneHz_) qav_web_tone(toneHz_);
}

void WebPlatform::StartClicked() {
  UnlockAudio();  // a click lets the page sound as a key press does
  if (readingLine_) enterPressed_ = true;
}

bool WebPlatform::KeyEvent(const std::string& code, bool down, bool repeat) {
  if (down) UnlockAudio();
  if (keyListener_) return keyListener_(code, down, repeat);
  // Pause is the page's, as on the desktop: the game never sees it. Esc ends a pause too.
  if (code == "Pause") {
    if (down && !repeat) SetPauseKey(!pauseKey_);
    return true;
  }
  if (code == "Escape" && down) SetPauseKey(false);
  if (down && readingLine_ && (code == "Enter" || code == "NumpadEnter")) enterPressed_ = true;
  const auto held = std::find(held_.begin(), held_.end(), code);
  if (down && held == held_.end()) held_.push_back(code);
  if (!down && held != held_.end()) held_.erase(held);
  const PcKey key = PcKeyForCode(code);
  uint8_t bytes[2];
  const int n = PcKeyBytes(key, down, bytes);  // a repeat sends the make code again
  for (int i = 0; i < n; ++i) QueueKey(bytes[i]);
  return key.known;
}

void WebPlatform::ReleaseHeldKeys() {
  const std::vector<std::string> held = held_;
  for (const std::string& code : held) KeyEvent(code, false);
}

Platform::Nanos WebPlatform::Elapsed() {
  return Nanos(static_cast<int64_t>(std::floor(emscripten_get_now() * 1e6)));
}

void WebPlatform::Sleep(Nanos most) {
  const double ms = static_cast<double>(most.count()) / 1e6;
  emscripten_sleep(static_cast<unsigned>(std::ceil(std::max(ms, 1.0))));
}

bool WebPlatform::PageHidden() { return qav_web_hidden() != 0; }

bool WebPlatform::PauseWanted() const { return pauseKey_ || PageHidden(); }

void WebPlatform::SetPauseKey(bool on) {
  if (on == pauseKey_) return;
  pauseKey_ = on && InPlay();  // only in play, as the game's keys
  Prompt(pauseKey_ ? "Paused: press Pause to go on." : "");
}

// The tone is silenced while play stands still.
void WebPlatform::PauseShown(bool paused) {
  qav_web_paused(paused ? 1 : 0);
  if (audioUnlocked_) qav_web_tone(paused ? 0 : toneHz_);
}

void WebPlatform::Sound(uint16_t hz) {
  toneHz_ = hz;
  if (audioUnlocked_) qav_web_tone(hz);
}

void WebPlatform::Write(const std::string& text) { qav_web_text(text.c_str(), 0); }

void WebPlatform::WriteError(const std::string& text) { qav_web_text(text.c_str(), 1); }

void WebPlatform::FatalBox(const std::string& text) { Prompt(text); }

void WebPlatform::Prompt(const std::string& text) { qav_web_prompt(text.c_str()); }

void WebPlatform::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  qav_web_hint(hint_.c_str());
}

bool WebPlatform::ReadLine(std::string& line) {
  line.clear();
  qav_web_prompt("Press Enter or click Start to begin the game (Esc ends it).");
  qav_web_start_button(1);
  readingLine_ = true;
  enterPressed_ = false;
  while (!enterPressed_) emscripten_sleep(30);
  readingLine_ = false;
  qav_web_start_button(0);
  qav_web_prompt("");
  return true;
}

}  // namespace qav

#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "runerror.h"

namespace qav {

TimeOfDay LocalTimeOfDay() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  std::tm local{};
#if defined(_WIN32)
  localtime_s(&local, &secs);
#else
  localtime_r(&secs, &local);
#endif
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  TimeOfDay t;
  t.hours = static_cast<uint16_t>(local.tm_hour);
  t.minutes = static_cast<uint16_t>(local.tm_min);
  t.seconds = static_cast<uint16_t>(std::min(local.tm_sec, 59));
  t.hundredths = static_cast<uint16_t>(ms / 10);
  return t;
}

Platform::Platform(size_t heapCapacity) : palette_(DefaultPalette()), heap_(heapCapacity) {}

Platform::~Platform() = default;

void Platform::SetPaletteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  palette_[index * 3u + 0] = r & 63;
  palette_[index * 3u + 1] = g & 63;
  palette_[index * 3u + 2] = b & 63;
}

void Platform::SetGraphicsMode() {
  screen_.fill(0);
  palette_ = DefaultPalette();
  graphics_ = true;
}

void Platform::SetTextMode() { graphics_ = false; }

std::array<uint8_t, 768> Platform::DefaultPalette() {
  std::array<uint8_t, 768> p{};
  // 0..15: the sixteen text colours; 16..31: a grey ramp; 32..255: hues at falling brightness.
  static const uint8_t text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                      {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                      {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[i * 3 + c] = text[i][c];
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) p[(16 + i) * 3 + c] = static_cast<uint8_t>(i * 63 / 15);
  for (int i = 32; i < 256; ++i) {
    int hue = (i - 32) % 24, level = (i - 32) / 24;  // 24 hues, 9 levels of brightness
    int bright = 63 - level * 6;
    int sector = hue / 4, frac = (hue % 4) * bright / 4;
    int r = 0, g = 0, b = 0;
    switch (sector) {
      case 0:
        r = bright;
        g = frac;
        break;
      case 1:
        r = bright - frac;
        g = bright;
        break;
      case 2:
        g = bright;
        b = frac;
        break;
      case 3:
        g = bright - frac;
        b = bright;
        break;
      case 4:
        b = bright;
        r = frac;
        break;
      default:
        b = bright - frac;
        r = bright;
        break;
    }
    p[i * 3 + 0] = static_cast<uint8_t>(r);
    p[i * 3 + 1] = static_cast<uint8_t>(g);
    p[i * 3 + 2] = static_cast<uint8_t>(b);
  }
  return p;
}

namespace {

int OpenErrorCode(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR: return kFileAccessDenied;
    default: return kFileNotFound;
  }
}

}  // namespace

GameFile::~GameFile() { Close(); }

void GameFile::OpenRead(const std::string& name, uint32_t recordSize, const std::string& shownAs) {
  Close();
  name_ = shownAs.empty() ? name : shownAs;
  recordSize_ = recordSize == 0 ? 1 : recordSize;
  errno = 0;
  f_ = std::fopen(name.c_str(), "rb");
  if (!f_)
    throw RunError(OpenErrorCode(errno), "cannot open \"" + name_ + "\": " + std::strerror(errno));
  // A folder opens for reading here; as a data file it is refused, as the file layer refuses it.
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) {
    Close();
    throw RunError(kFileAccessDenied, "cannot open \"" + name_ + "\": " + std::strerror(EISDIR));
  }
}

void GameFile::ReadRecords(void* buffer, uint32_t count) {
  if (!f_) throw RunError(kReadPastEnd, "file \"" + name_ + "\" is not open");
  size_t want = static_cast<size_t>(recordSize_) * count;
  size_t got = std::fread(buffer, 1, want, f_);
  if (got != want) {
    throw RunError(kReadPastEnd, "\"" + name_ + "\" ends too early (wanted " +
                                     std::to_string(want) + " more bytes, found " +
                                     std::to_string(got) + ")");
  }
}

void GameFile::SeekRecord(uint32_t n) {
  if (!f_) throw RunError(kReadPastEnd, "file \"" + name_ + "\" is not open");
  long pos = static_cast<long>(static_cast<uint64_t>(n) * recordSize_);
  if (std::fseek(f_, pos, SEEK_SET) != 0) {
    throw RunError(kReadPastEnd,
                   "cannot seek to record " + std::to_string(n) + " of \"" + name_ + "\"");
  }
}

void GameFile::Close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

bool GameFile::CanOpenForReading(const std::string& name) {
  int saved = errno;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  bool ok = f != nullptr;
  if (f) {
    // A folder opens on some systems; it is not a data file.
    ok = std::fgetc(f) != EOF || !std::ferror(f);
    std::fclose(f);
  }
  errno = saved;
  return ok;
}

// --- keyboard, timer and the wait

namespace {
// Slices of a wait keep a redraw, a pause and a stop request prompt; a pause is looked at as
// often, so that play goes on at once.
constexpr std::chrono::milliseconds kWaitSlice{10};
constexpr std::chrono::milliseconds kPausedSlice{30};
constexpr size_t kKeyRoom = 256;  // key bytes of one wait, kept without allocating in play
}  // namespace

void Platform::InstallKeyboard(KeyHandler handler) {
  keyboard_ = std::move(handler);
  queuedKeys_.clear();
  queuedKeys_.reserve(kKeyRoom);
  deliveringKeys_.reserve(kKeyRoom);
  waitKeys_.reserve(kKeyRoom);
}

void Platform::RemoveKeyboard() {
  keyboard_ = nullptr;
  queuedKeys_.clear();
}

void Platform::InstallTimer(TickHandler handler) {
  timer_ = std::move(handler);
  timerStart_ = Elapsed();
  pausedTime_ = Nanos::zero();
  ticksDelivered_ = 0;
  TimerStarts();
}

void Platform::RemoveTimer() { timer_ = nullptr; }

void Platform::QueueKey(uint8_t byte) {
  if (keyboard_) queuedKeys_.push_back(byte);
}

void Platform::KeyInterrupt(uint8_t byte) {
  if (keyboard_) keyboard_(byte);
}

uint64_t Platform::TicksDueNow() { return TicksDue(Elapsed() - timerStart_ - pausedTime_); }

TimeOfDay Platform::Now() {
  const TimeOfDay t = ClockTime();
  if (observer_) observer_->TimeRead(t);
  return t;
}

// The key bytes queued since the last wait, and the ticks that fell due, to the game.
void Platform::Deliver() {
  // A handler may remove the keyboard: the bytes are taken out of the queue first.
  deliveringKeys_.swap(queuedKeys_);
  for (uint8_t byte : deliveringKeys_) {
    if (!keyboard_) break;
    keyboard_(byte);
    waitKeys_.push_back(byte);
  }
  deliveringKeys_.clear();
  if (!timer_) return;
  const uint64_t due = TicksDueNow();
  for (; ticksDelivered_ < due && timer_; ++ticksDelivered_) {
    timer_();
    ++waitTicks_;
  }
}

void Platform::Delay(uint32_t ms) {
  WaitBegins(ms);
  waitKeys_.clear();
  waitTicks_ = 0;
  Nanos until = Elapsed() + std::chrono::milliseconds(ms);
  for (;;) {
    PumpEvents();
    if (Paused()) {
      // The wait goes on after the pause for as long as it had left.
      const Nanos from = Elapsed();
      HoldWhilePaused();
      until += Elapsed() - from;
      continue;
    }
    Deliver();
    const Nanos left = until - Elapsed();
    if (left <= Nanos::zero()) break;
    Sleep(std::min<Nanos>(left, kWaitSlice));
  }
  if (observer_ && InPlay()) observer_->Waited(ms, waitTicks_, waitKeys_);
}

// Paused time gives no ticks: play goes on afterwards as if no time had passed.
void Platform::HoldWhilePaused() {
  const Nanos from = Elapsed();
  PauseShown(true);
  while (Paused()) {
    Sleep(kPausedSlice);
    PumpEvents();
  }
  pausedTime_ += Elapsed() - from;
  PauseShown(false);
}

uint64_t TicksDue(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  const uint64_t ns = static_cast<uint64_t>(elapsed.count());
  // floor(ns * kPitHz / (kPitDivisor * 1e9)) in pieces that cannot overflow.
  const uint64_t whole = ns / 1000000000u * kPitHz, part = ns % 1000000000u * kPitHz;
  return whole / kPitDivisor +
         (whole % kPitDivisor * 1000000000u + part) / (kPitDivisor * 1000000000u);
}

}  // namespace qav

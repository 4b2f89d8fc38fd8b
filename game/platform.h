// The platform layer: everything the game needs from the machine it runs on.
// One small interface; the SDL2 backend serves the player, the headless backend tests and tools.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "heap.h"
#include "types.h"

namespace qav {

struct TimeOfDay {
  uint16_t hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};

// The machine's local time of day; a leap second reads as second 59.
TimeOfDay LocalTimeOfDay();

// The PC timer's rate: 1193182 / 65536 ticks per second.
constexpr uint64_t kPitHz = 1193182;
constexpr uint64_t kPitDivisor = 65536;
// Whole ticks elapsed after `ms` milliseconds (tick n falls at n * 65536 / 1193182 s).
constexpr uint64_t TicksAfterMs(uint64_t ms) { return ms * kPitHz / (kPitDivisor * 1000); }
// The timer ticks due `elapsed` after the timer was installed: tick n falls at n * 65536 /
// 1193182 seconds, never early. The real backends count their ticks from their clock with it.
uint64_t TicksDue(std::chrono::nanoseconds elapsed);

// A 6-bit colour-register intensity as an 8-bit one, the top bits repeated below:
// 0 -> 0, 63 -> 255, and every step up is a step up.
constexpr uint8_t ScaleComponent(uint8_t v6) {
  return static_cast<uint8_t>(((v6 & 63) << 2) | ((v6 & 63) >> 4));
}

class Platform {
 public:
  using KeyHandler = std::function<void(uint8_t)>;
  using TickHandler = std::function<void()>;

  explicit Platform(size_t heapCapacity = Heap::kDefaultCapacity);
  virtual ~Platform();
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  // --- display: 65536 bytes of screen memory, of which the first 64000 are shown.
  uint8_t* ScreenMemory() { return screen_.data(); }
  const uint8_t* ScreenMemory() const { return screen_.data(); }
  // 256 entries of red, green, blue, 6 bits each.
  const std::array<uint8_t, 768>& Palette() const { return palette_; }
  void SetPaletteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
  // The 320x200 256-colour mode: clears the screen memory and loads the default palette.
  virtual void SetGraphicsMode();
  // The 80x25 text mode (ends the graphics display).
  virtual void SetTextMode();
  bool InGraphicsMode() const { return graphics_; }
  // The screen memory was rewritten as a whole (after a page copy): show it.
  virtual void Present() {}
  // Long work on the screen is under way (loading previews): let the display keep up.
  virtual void Refresh() {}

  // --- keyboard and timer: the handlers are called with each scan-code byte and each tick.
  virtual void InstallKeyboard(KeyHandler handler) = 0;
  virtual void RemoveKeyboard() = 0;
  virtual void InstallTimer(TickHandler handler) = 0;
  virtual void RemoveTimer() = 0;

  // --- time: hold the caller `ms` milliseconds (keys keep arriving meanwhile).
  virtual void Delay(uint32_t ms) = 0;
  virtual TimeOfDay Now() = 0;

  // --- speaker: a square tone until silenced.
  virtual void Sound(uint16_t hz) = 0;
  virtual void NoSound() = 0;

  // --- console.
  virtual void Write(const std::string& text) = 0;
  // One line of input; false at the end of input.
  virtual bool ReadLine(std::string& line) = 0;
  // Error output (stderr).
  virtual void WriteError(const std::string& text) = 0;
  // A fatal message also shown where a player without a terminal sees it (a message box).
  virtual void FatalBox(const std::string& /*text*/) {}

  // --- process: the arguments after the program's name.
  const std::vector<std::string>& Args() const { return args_; }
  void SetArgs(std::vector<std::string> args) { args_ = std::move(args); }

  // --- heap.
  Heap& heap() { return heap_; }

  // The default palette of the graphics mode (our own fixed choice).
  static std::array<uint8_t, 768> DefaultPalette();

 private:
  std::array<uint8_t, VIDEOMEMSIZE> screen_{};
  std::array<uint8_t, 768> palette_{};
  bool graphics_ = false;
  std::vector<std::string> args_;
  Heap heap_;
};

// A binary file by a name relative to the current directory, read in records.
// Every failing step is a run-time error naming the file; nothing is read past its end.
class GameFile {
 public:
  GameFile() = default;
  ~GameFile();
  GameFile(const GameFile&) = delete;
  GameFile& operator=(const GameFile&) = delete;

  // Opens for reading with the given record size; run-time error 2 (or 3, 5) when it cannot.
  void OpenRead(const std::string& name, uint32_t recordSize);
  // Reads `count` whole records; run-time error 100 when the file ends first.
  void ReadRecords(void* buffer, uint32_t count);
  // Moves to record `n`.
  void SeekRecord(uint32_t n);
  void Close();
  bool IsOpen() const { return f_ != nullptr; }
  const std::string& Name() const { return name_; }

  // True when the file can be opened for reading; leaves nothing open and no error behind.
  static bool CanOpenForReading(const std::string& name);

 private:
  std::FILE* f_ = nullptr;
  std::string name_;
  uint32_t recordSize_ = 1;
};

}  // namespace qav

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

// Sees what reaches the game from outside it: every time of day it reads, and every wait of
// play with what the wait delivered. The recorder writes them; a replay gives them back.
class PlayObserver {
 public:
  virtual ~PlayObserver() = default;
  // The game read the time of day (its seed, unless the command line gives one).
  virtual void TimeRead(const TimeOfDay& /*t*/) {}
  // A wait of play (both handlers installed) ended: its length, the ticks and the key bytes it
  // delivered, in their order.
  virtual void Waited(uint32_t /*ms*/, uint32_t /*ticks*/, const std::vector<uint8_t>& /*keys*/) {}
};

class Platform {
 public:
  using KeyHandler = std::function<void(uint8_t)>;
  using TickHandler = std::function<void()>;
  using Nanos = std::chrono::nanoseconds;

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

  // --- keyboard and timer: the handlers are called with each scan-code byte and each tick,
  // only inside the waits (Delay), so that what a wait delivered is all the game saw of the
  // outside world between two waits.
  void InstallKeyboard(KeyHandler handler);
  void RemoveKeyboard();
  void InstallTimer(TickHandler handler);
  void RemoveTimer();
  bool KeyboardInstalled() const { return static_cast<bool>(keyboard_); }
  bool TimerInstalled() const { return static_cast<bool>(timer_); }
  // Play: both handlers installed.
  bool InPlay() const { return keyboard_ && timer_; }

  // --- time: the one wait of every backend. Holds the caller `ms` milliseconds; meanwhile the
  // backend's events are pumped, and the key bytes queued since the last wait and the timer
  // ticks due (TicksDue of the time played, the paused time left out) go to the handlers. While
  // play is paused the wait stands still, and goes on afterwards for as long as it had left.
  void Delay(uint32_t ms);
  // The time of day, as the backend reads it.
  TimeOfDay Now();
  // Sees every Now() and every wait of play; none by default.
  void SetObserver(PlayObserver* observer) { observer_ = observer; }
  // Play is paused (the backend's pause, during play only).
  bool Paused() const { return InPlay() && PauseWanted(); }
  // Ticks delivered since the timer was installed.
  uint64_t TicksDelivered() const { return ticksDelivered_; }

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

 protected:
  // --- what a backend supplies to the wait.
  // Takes in what happened outside: key events (QueueKey), a stop request (Esc during play,
  // ProgramExit before it), a window to redraw.
  virtual void PumpEvents() {}
  // A clock that never goes back.
  virtual Nanos Elapsed() = 0;
  // Holds the caller for at most `most`; events may end it sooner.
  virtual void Sleep(Nanos most) = 0;
  // The player's pause (asked during play only).
  virtual bool PauseWanted() const { return false; }
  // Play paused, or went on again: the backend shows it.
  virtual void PauseShown(bool /*paused*/) {}
  // A wait of `ms` begins (a replay feeds its recorded keys and ticks here).
  virtual void WaitBegins(uint32_t /*ms*/) {}
  // The timer was installed: the clock of play starts.
  virtual void TimerStarts() {}
  // The ticks due now, counted since the timer was installed: from the clock, the paused time
  // left out; a replay gives the recorded ones instead.
  virtual uint64_t TicksDueNow();
  // The time of day.
  virtual TimeOfDay ClockTime() = 0;

  // A key byte for the next wait; without a keyboard handler nothing would take it.
  void QueueKey(uint8_t byte);
  // A key byte to the handler at once, as an interrupt would: for the virtual clock's tools,
  // which send keys between frames.
  void KeyInterrupt(uint8_t byte);

 private:
  void Deliver();
  void HoldWhilePaused();

  std::array<uint8_t, VIDEOMEMSIZE> screen_{};
  std::array<uint8_t, 768> palette_{};
  bool graphics_ = false;
  std::vector<std::string> args_;
  Heap heap_;

  // The wait.
  KeyHandler keyboard_;
  TickHandler timer_;
  PlayObserver* observer_ = nullptr;
  std::vector<uint8_t> queuedKeys_, deliveringKeys_, waitKeys_;
  uint32_t waitTicks_ = 0;
  Nanos timerStart_{0}, pausedTime_{0};
  uint64_t ticksDelivered_ = 0;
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
  // The errors name it as `shownAs` when that is not empty (a path the player gave otherwise).
  void OpenRead(const std::string& name, uint32_t recordSize, const std::string& shownAs = "");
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

// A platform with no window and a virtual clock, for tests and tools.
// Time starts at 0 when the timer handler is installed and moves only by waits.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform.h"

namespace qav {

class HeadlessPlatform : public Platform {
 public:
  struct Tone {
    uint64_t atMs;  // virtual time when it started or stopped
    uint16_t hz;    // 0 for silence
  };

  explicit HeadlessPlatform(size_t heapCapacity = Heap::kDefaultCapacity)
      : Platform(heapCapacity) {}

  // Sends one scan-code byte to the installed keyboard handler, as an interrupt would.
  void SendKey(uint8_t byte) { KeyInterrupt(byte); }
  // Queues one for the next wait to deliver, as a real machine's key comes: what the wait's
  // observer (a recorder) sees.
  void QueueKeyForWait(uint8_t byte) { QueueKey(byte); }

  void SetNow(TimeOfDay t) { now_ = t; }
  // Milliseconds of waits since the timer was installed (the clock runs only while it is).
  uint64_t VirtualMs() const { return virtualMs_; }
  // Milliseconds of every wait.
  uint64_t TotalDelayMs() const { return totalDelayMs_; }

  void Sound(uint16_t hz) override { tones_.push_back({virtualMs_, hz}); }
  void NoSound() override { tones_.push_back({virtualMs_, 0}); }
  const std::vector<Tone>& Tones() const { return tones_; }

  void Write(const std::string& text) override;
  bool ReadLine(std::string& line) override;
  void WriteError(const std::string& text) override { errors_ += text; }
  void FatalBox(const std::string& text) override { boxes_.push_back(text); }
  void QueueInput(const std::string& line) { input_.push_back(line); }
  const std::string& Output() const { return output_; }
  const std::string& ErrorOutput() const { return errors_; }
  const std::vector<std::string>& FatalBoxes() const { return boxes_; }
  // Echo console output to stdout as well as keeping it.
  void SetEcho(bool echo) { echo_ = echo; }

  void SetGraphicsMode() override;
  void SetTextMode() override;
  int GraphicsModeSets() const { return graphicsSets_; }
  int TextModeSets() const { return textSets_; }
  int Presents() const { return presents_; }
  void Present() override { ++presents_; }

 protected:
  // The virtual clock: it moves only by waits.
  Nanos Elapsed() override { return clock_; }
  void Sleep(Nanos most) override;
  void WaitBegins(uint32_t ms) override;
  void TimerStarts() override { virtualMs_ = 0; }
  uint64_t TicksDueNow() override;
  TimeOfDay ClockTime() override { return now_; }
  // The wait that begins delivers exactly `ticks` ticks (while the timer is installed),
  // whatever the clock makes due: time played back. Call it from WaitBegins.
  void GiveTicks(uint64_t ticks) { givenTicks_ = TicksDelivered() + ticks; }

 private:
  Nanos clock_{0};
  std::optional<uint64_t> givenTicks_;
  uint64_t virtualMs_ = 0;
  uint64_t totalDelayMs_ = 0;
  TimeOfDay now_{12, 34, 56, 78};
  std::vector<Tone> tones_;
  std::deque<std::string> input_;
  std::string output_, errors_;
  std::vector<std::string> boxes_;
  bool echo_ = false;
  int graphicsSets_ = 0, textSets_ = 0, presents_ = 0;
};

}  // namespace qav

// A platform with no window and a virtual clock, for tests and tools.
// Time starts at 0 when the timer handler is installed and moves only by waits.
#pragma once

#include <deque>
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

  void InstallKeyboard(KeyHandler handler) override { keyboard_ = std::move(handler); }
  void RemoveKeyboard() override { keyboard_ = nullptr; }
  void InstallTimer(TickHandler handler) override;
  void RemoveTimer() override { timer_ = nullptr; }
  bool KeyboardInstalled() const { return static_cast<bool>(keyboard_); }
  bool TimerInstalled() const { return static_cast<bool>(timer_); }
  // Sends one scan-code byte to the installed keyboard handler, as an interrupt would.
  void SendKey(uint8_t byte);

  void Delay(uint32_t ms) override;
  TimeOfDay Now() override { return now_; }
  void SetNow(TimeOfDay t) { now_ = t; }
  uint64_t VirtualMs() const { return virtualMs_; }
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
  // A wait of `ms` on the virtual clock that delivers exactly `ticks` ticks to the installed
  // timer handler (while there is one), whatever the clock makes due: time played back.
  void DelayWithTicks(uint32_t ms, uint64_t ticks);

 private:
  KeyHandler keyboard_;
  TickHandler timer_;
  uint64_t virtualMs_ = 0;
  uint64_t ticks_ = 0;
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

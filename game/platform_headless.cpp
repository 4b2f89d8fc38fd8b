#include "platform_headless.h"

#include <iostream>

namespace qav {

void HeadlessPlatform::InstallTimer(TickHandler handler) {
  timer_ = std::move(handler);
  virtualMs_ = 0;
  ticks_ = 0;
}

void HeadlessPlatform::SendKey(uint8_t byte) {
  if (keyboard_) keyboard_(byte);
}

void HeadlessPlatform::Delay(uint32_t ms) {
  totalDelayMs_ += ms;
  if (!timer_) return;  // the clock runs only while the tick handler is installed
  virtualMs_ += ms;
  uint64_t due = TicksAfterMs(virtualMs_);
  while (ticks_ < due && timer_) {
    ++ticks_;
    timer_();
  }
}

void HeadlessPlatform::DelayWithTicks(uint32_t ms, uint64_t ticks) {
  totalDelayMs_ += ms;
  if (!timer_) return;
  virtualMs_ += ms;
  for (uint64_t k = 0; k < ticks && timer_; ++k) {
    ++ticks_;
    timer_();
  }
}

void HeadlessPlatform::Write(const std::string& text) {
  output_ += text;
  if (echo_) std::cout << text << std::flush;
}

bool HeadlessPlatform::ReadLine(std::string& line) {
  if (input_.empty()) return false;
  line = input_.front();
  input_.pop_front();
  return true;
}

void HeadlessPlatform::SetGraphicsMode() {
  Platform::SetGraphicsMode();
  ++graphicsSets_;
}

void HeadlessPlatform::SetTextMode() {
  Platform::SetTextMode();
  ++textSets_;
}

}  // namespace qav

/*
 * Sleeping just advances a counter, so waits take no real time; console output is kept and input
 * comes from a queue.
 */
#include "platform_headless.h"

#include <cstdio>

namespace qav {

void HeadlessPlatform::WaitBegins(uint32_t ms) {
  totalDelayMs_ += ms;
  // An override using GiveTicks must call this first, or its count is erased.
  givenTicks_.reset();
}

void HeadlessPlatform::Sleep(Nanos most) {
  clock_ += most;
  // Delay(25) sleeps 10, 10 and 5 ms, so the division drops nothing.
  if (TimerInstalled()) virtualMs_ += static_cast<uint64_t>(most.count() / 1000000);
}

uint64_t HeadlessPlatform::TicksDueNow() {
  // The given count is a running total, so asking again within one wait repeats no tick.
  return givenTicks_ ? *givenTicks_ : Platform::TicksDueNow();
}

void HeadlessPlatform::Write(const std::string& text) {
  output_ += text;
  if (echo_) {
    // C's standard output rather than a stream: the page links no stream of its own.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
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

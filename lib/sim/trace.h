// One line of the run's trace: the frame's state as compact JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "main.h"

namespace qav::sim {

// The JSON object for `frame`, without the line end; the keys always in the same order.
std::string TraceLine(const Game& g, uint32_t frame);

// Writes each frame's line to `out` as the frame is shown: an observer beside the runner's
// (SimObserver::Also), so that a replay without a trace (the page's viewer) links none of it.
// Without its digests the trace means nothing: the run then ends (ProgramExit with
// kExitDigest), and DigestFailure says why. With `flushEachLine` every line is flushed as it is
// written (standard output: read while the run goes on, and a failure seen where it happens).
class TraceWriter : public FrameObserver {
 public:
  explicit TraceWriter(std::ostream& out, bool flushEachLine = false)
      : out_(out), flushEachLine_(flushEachLine) {}
  void FrameStart(Game&, uint32_t) override {}
  void FrameShown(Game& g, uint32_t frame) override;

  // errno when the trace first failed to take a line; 0 while it has taken them all.
  int TraceErrno() const { return traceErrno_; }
  // Why the trace's digests could not be made; empty while they could.
  const std::string& DigestFailure() const { return digestFailure_; }

 private:
  std::ostream& out_;
  bool flushEachLine_;
  int traceErrno_ = 0;
  std::string digestFailure_;
};

}  // namespace qav::sim

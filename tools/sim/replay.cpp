/*
 * Feeds a recording's waits back into the game and judges whether the run matched. During the run,
 * Delay hands out keys and ticks wait by wait and stops the game at the first mismatch, while
 * FrameShown keeps the latest frame number and state digest. Afterwards ReplayVerdict compares
 * what both gathered with the recording. Frames count from 0 but waits are reported from 1.
 */
#include "replay.h"

#include "main.h"
#include "runerror.h"

namespace qav::sim {

// The recording is held by reference, so it must outlive the platform.
ReplayPlatform::ReplayPlatform(const Recording& recording, std::ostream& out, std::ostream& err)
    : SimPlatform(out, err), recording_(recording) {
  SetArgs(recording.args);
}

void ReplayPlatform::Delay(uint32_t ms) {
  if (!KeyboardInstalled() || !TimerInstalled()) {
    SimPlatform::Delay(ms);
    return;
  }
  if (next_ >= recording_.waits.size()) {
    failure_.kind = Failure::Kind::RanOut;
    failure_.wait = next_ + 1;
    throw ProgramExit(kExitReplay);
  }
  // next_ moves on before the length check, so it is already the 1-based number of this wait when
  // a failure stores it, and WaitsUsed counts the mismatched wait too.
  const RecordedWait& w = recording_.waits[next_++];
  if (w.ms != ms) {
    failure_ = {Failure::Kind::Length, next_, ms, w.ms};
    throw ProgramExit(kExitReplay);
  }
  // The keys go in before the ticks, so they are already sent when the wait's timer ticks run.
  for (uint8_t byte : w.keys) SendKey(byte);
  DelayWithTicks(ms, w.ticks);
}

void ReplayObserver::FrameShown(Game& g, uint32_t frame) {
  // The base class comes first: it may capture this frame itself when the game is ending, and
  // Captured() then prevents a second copy.
  SimObserver::FrameShown(g, frame);
  lastFrame_ = frame;
  lastDigest_ = StateDigest(g);
  // Its Esc may still be to come, in the frame's wait: the loop ends after that wait, which
  // changes neither the world nor the screen.
  if (frame + 1 == recordedFrames_ && !Captured()) Capture(g);
}

// The checks run from the most specific cause to the least, and the first difference found is the
// one reported.
std::string ReplayVerdict(const Recording& recording, const ReplayPlatform& plat,
                          const ReplayObserver& observer, uint32_t framesRun, int gameExit) {
  using std::to_string;
  const std::string recorded = to_string(recording.frames) + " frames, the last (" +
                               to_string(recording.frames - 1) + ") in state " +
                               DigestHex(recording.digest);
  // Frame 9 as the last one shown reads as "10 frames, the last (9)".
  const std::string here = observer.LastFrame()
                               ? to_string(*observer.LastFrame() + 1) + " frames, the last (" +
                                     to_string(*observer.LastFrame()) + ") in state " +
                                     DigestHex(observer.LastDigest())
                               : std::string("no frame shown");
  const auto& f = plat.failure();
  switch (f.kind) {
    case ReplayPlatform::Failure::Kind::Length:
      return "replay: wait " + to_string(f.wait) + " lasts " + to_string(f.msHere) +
             " ms here but " + to_string(f.msRecorded) + " ms in the recording (frame " +
             to_string(framesRun) + ")";
    case ReplayPlatform::Failure::Kind::RanOut:
      return "replay: the recording's " + to_string(recording.waits.size()) +
             " waits ran out in frame " + to_string(framesRun) + " before the game ended; here " +
             here + "; in the recording " + recorded;
    case ReplayPlatform::Failure::Kind::None: break;
  }
  // Comes after the platform's failures, so a stop that the replay forced itself is told as a wait
  // mismatch and not as an exit code.
  if (gameExit != 0) {
    const std::string where = observer.LastFrame()
                                  ? "in frame " + to_string(framesRun)
                                  : std::string("before its first frame was shown");
    return "replay: the game stopped with exit code " + to_string(gameExit) + " " + where +
           "; in the recording it played " + recorded;
  }
  if (framesRun != recording.frames) {
    return "replay: the game ended after " + here + "; in the recording after " + recorded;
  }
  // Digests are compared only once the frame counts agree; those of different frames would tell
  // nothing.
  if (observer.LastDigest() != recording.digest) {
    return "replay: frame " + to_string(recording.frames - 1) + ", the last, ends in state " +
           DigestHex(observer.LastDigest()) + " here but " + DigestHex(recording.digest) +
           " in the recording";
  }
  // Delay never takes a wait past the end, so the subtraction cannot wrap: 118 used of 120 leaves
  // 2.
  if (plat.WaitsUsed() != recording.waits.size()) {
    return "replay: the game ended as recorded (" + here + ") but " +
           to_string(recording.waits.size() - plat.WaitsUsed()) +
           " of the recording's waits were left over";
  }
  return "";
}

}  // namespace qav::sim

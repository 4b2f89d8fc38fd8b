/*
 * Plays a recorded game back by answering its waits from the recording, and tells whether it went
 * the same way. ReplayPlatform hands the game each recorded wait's keys and ticks, while
 * ReplayObserver compares what was delivered and the state at checkpoints. Whichever meets a
 * difference notes it and throws ProgramExit to end the run. ReplayVerdict then turns those notes,
 * the exit code and the final counts into one message, empty when all agrees, so it must be called
 * after the run. DataVerdict needs the recording alone and can be asked before it.
 */
#include "replay.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "main.h"
#include "runerror.h"

namespace qav::sim {

// The game gets the recorded arguments before it starts, so that it takes the same options as when
// it was recorded.
ReplayPlatform::ReplayPlatform(const Recording& recording, std::ostream& out, std::ostream& err)
    : SimPlatform(out, err), recording_(recording) {
  SetArgs(recording.args);
}

ReplayPlatform::ReplayPlatform(const Recording& recording) : recording_(recording) {
  SetArgs(recording.args);
}

// Answers one wait of the game with the next one of the recording. Waits outside play use up none
// of them, so the two sequences stay in step.
void ReplayPlatform::WaitBegins(uint32_t ms) {
  SimPlatform::WaitBegins(ms);
  if (!InPlay()) return;
  if (next_ >= recording_.waits.size()) {
    // A game the machine cut short ends where its waits end; any other has run out.
    if (recording_.cut) throw ProgramExit(0);
    failure_.kind = Failure::Kind::RanOut;
    // Counted from 1 for the message: with 50 waits used up, the one that finds nothing is wait
    // 51.
    failure_.wait = next_ + 1;
    throw ProgramExit(kExitReplay);
  }
  const RecordedWait& w = recording_.waits[next_++];
  if (w.ms != ms) {
    // next_ has already moved past this wait, so here it is the wait's number counted from 1.
    failure_ = {Failure::Kind::Length, next_, ms, w.ms};
    throw ProgramExit(kExitReplay);
  }
  for (uint8_t byte : w.keys) QueueKey(byte);
  GiveTicks(w.ticks);
}

// Whether `frame` could prove to be the last one shown, so that its digest must be taken now. With
// 10 waits, 9 of them used, the frame's own wait is the last and the answer is true; with 8 used,
// it depends on an Esc among the keys of waits[8].
bool ReplayObserver::MayEndAfter(uint32_t frame) const {
  if (frame + 1 == recording_.frames) return true;
  // The frame's own wait comes next: Esc in it ends the game; and when it is the last one, or
  // there is none, the next frame cannot be shown.
  const size_t k = replay_.WaitsUsed();
  const auto& waits = recording_.waits;
  if (k + 1 >= waits.size()) return true;
  const std::vector<uint8_t>& keys = waits[k].keys;
  return std::find(keys.begin(), keys.end(), uint8_t{1}) != keys.end();
}

void ReplayObserver::FrameShown(Game& g, uint32_t frame) {
  SimObserver::FrameShown(g, frame);
  // Set before anything here can throw, so that the verdict counts a frame that fails its
  // checkpoint as shown.
  lastFrame_ = frame;
  const auto& checkpoints = recording_.checkpoints;
  // Only the next checkpoint is looked at, so they must stand in rising order of frame: one whose
  // frame has passed would hold up all those after it.
  const bool checkpoint =
      nextCheckpoint_ < checkpoints.size() && checkpoints[nextCheckpoint_].frame == frame;
  // The digest is not taken for every frame: between these cases LastDigest() still holds an
  // earlier frame's.
  if (checkpoint || g.AbortFlag || MayEndAfter(frame)) lastDigest_ = StateDigest(g);
  // Its Esc may still be to come, in the frame's wait: the loop ends after that wait, which
  // changes neither the world nor the screen.
  if (frame + 1 == recording_.frames) {
    if (!Captured()) Capture(g);
    // Fresh, since MayEndAfter is true for this frame. Kept apart because a cut recording is
    // judged by this frame even if more are shown.
    digestAtEnd_ = lastDigest_;
  }
  if (checkpoint) {
    const uint64_t recorded = checkpoints[nextCheckpoint_].digest;
    if (lastDigest_ != recorded) {
      // nextCheckpoint_ stays put on a miss, which lets the verdict number the missed checkpoint
      // as those met plus one.
      missed_ = Miss{frame, lastDigest_, recorded};
      throw ProgramExit(kExitReplay);
    }
    ++nextCheckpoint_;
  }
}

// Checks the wait as the game got it, ticks and keys included, where WaitBegins compares only the
// length asked for. A wait beyond the recording's last counts as a difference too.
void ReplayObserver::Waited(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& keys) {
  const size_t k = waitsSeen_++;
  if (k < recording_.waits.size() && recording_.waits[k] == RecordedWait{ms, ticks, keys}) return;
  // Counted from 1, as 0 means that every wait matched; the first difference is the one kept.
  if (waitNotDelivered_ == 0) waitNotDelivered_ = k + 1;
  throw ProgramExit(kExitReplay);
}

TempLandscape::TempLandscape(const std::string& bytes) {
  std::string name = (std::filesystem::temp_directory_path() / "qav9j-land-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) throw std::runtime_error(name + ": " + std::strerror(errno));
  // mkstemp has put the real name in place of the Xs; Fail and the destructor remove the file by
  // it.
  path_ = name;
  size_t done = 0;
  // write may take only part of the bytes, so the rest is offered again from where it stopped; a
  // signal's interruption is simply retried.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, as close may change errno.
      const int error = errno;
      ::close(fd);
      Fail(error);
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) Fail(errno);
}

TempLandscape::~TempLandscape() {
  // With an error code remove does not throw, which a destructor must not do.
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

// No destructor runs for a constructor that throws: the file goes here.
void TempLandscape::Fail(int error) {
  ::unlink(path_.c_str());
  throw std::runtime_error(path_ + ": " + std::strerror(error));
}

// Empty when the data files match, or when the recording's version is below 2 and no comparison is
// made.
std::string DataVerdict(const Recording& recording) {
  if (recording.version < 2) return "";
  const uint64_t here = DataDigest(recording.landscape);
  if (here == recording.dataDigest) return "";
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  return "the data files in " + (ec ? std::string("this folder") : "\"" + folder + "\"") +
         " differ from those the game was recorded over (data " + DigestHex(here) + " here, " +
         DigestHex(recording.dataDigest) +
         " in the recording), so it would play another game: play it back over the data "
         "folder it was recorded with (--data DIR)";
}

// The order of the checks matters. Differences noted during the run come first, since they ended
// it with kExitReplay and would otherwise read as the game's own exit code. Frame counts are
// compared before the last digest, which means something only for the same frame.
std::string ReplayVerdict(const Recording& recording, const ReplayPlatform& plat,
                          const ReplayObserver& observer, const Game& g, uint32_t framesRun,
                          int gameExit) {
  using std::to_string;
  const std::string recorded =
      recording.error != 0
          ? "run-time error " + to_string(recording.error) + " stopped it after " +
                to_string(recording.frames) + " frames, in state " + DigestHex(recording.digest)
          : to_string(recording.frames) + " frames, the last (" + to_string(recording.frames - 1) +
                ") in state " + DigestHex(recording.digest);
  // Frames count from 0: a last frame of 41 makes 42 frames.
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
  if (const size_t k = observer.WaitNotDelivered()) {
    return "replay: wait " + to_string(k) + " did not deliver to the game what the recording holds";
  }
  if (const auto& miss = observer.Missed()) {
    return "replay: frame " + to_string(miss->frame) + " differs from the recording's checkpoint " +
           to_string(observer.CheckpointsMet() + 1) + ": state " + DigestHex(miss->here) +
           " here but " + DigestHex(miss->recorded) + " in the recording";
  }
  if (recording.cut) {
    // The game was cut short there by the machine: the replay must reach that frame's state.
    if (!observer.DigestAtRecordedEnd() || *observer.DigestAtRecordedEnd() != recording.digest) {
      return "replay: the recording was cut short after " + recorded + "; here " + here;
    }
    return gameExit == 0 ? "" : "replay: the game stopped with exit code " + to_string(gameExit);
  }
  if (recording.error != 0) {
    // The recording ended in a run-time error, which the replay must meet in the same place.
    const std::string shown = observer.LastFrame() ? to_string(*observer.LastFrame() + 1) : "0";
    if (gameExit != recording.error) {
      return "replay: the game ended with exit code " + to_string(gameExit) + " after " + shown +
             " frames shown; in the recording run-time error " + to_string(recording.error) +
             " stopped it after " + to_string(recording.frames);
    }
    // No frame shown counts as 0, so an error before the first frame can match too. The state is
    // digested anew from `g`, because the error may have struck after the observer's last digest.
    const uint32_t frames = observer.LastFrame() ? *observer.LastFrame() + 1 : 0;
    if (frames != recording.frames || StateDigest(g) != recording.digest) {
      return "replay: run-time error " + to_string(gameExit) + " stopped the game after " + shown +
             " frames shown, in state " + DigestHex(StateDigest(g)) + "; in the recording after " +
             to_string(recording.frames) + ", in state " + DigestHex(recording.digest);
    }
    return "";
  }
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
  if (observer.LastDigest() != recording.digest) {
    return "replay: frame " + to_string(recording.frames - 1) + ", the last, ends in state " +
           DigestHex(observer.LastDigest()) + " here but " + DigestHex(recording.digest) +
           " in the recording";
  }
  // WaitsUsed() never exceeds the recording's count, so the subtraction cannot wrap: 118 used of
  // 120 leaves 2.
  if (plat.WaitsUsed() != recording.waits.size()) {
    return "replay: the game ended as recorded (" + here + ") but " +
           to_string(recording.waits.size() - plat.WaitsUsed()) +
           " of the recording's waits were left over";
  }
  return "";
}

// The line for a replay that matched. It compares nothing itself, so it holds only after
// ReplayVerdict has returned an empty string.
std::string ReplayMatch(const Recording& recording) {
  using std::to_string;
  const std::string frames = to_string(recording.frames) + " frames";
  std::string line = "the replay ended as recorded: ";
  if (recording.error != 0)
    return line + "run-time error " + to_string(recording.error) + " after " + frames;
  if (recording.cut) return line + frames + ", where the recording was cut short";
  return line + frames;
}

}  // namespace qav::sim

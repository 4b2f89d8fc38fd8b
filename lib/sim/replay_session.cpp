#include "replay_session.h"

#include <algorithm>

#include "runerror.h"

namespace qav::sim {

// The pass through the recording: its checks, and on the way the kept states, the time each
// frame appears and the progress.
class ReplaySession::Indexer : public FrameObserver {
 public:
  Indexer(ReplaySession& session, ReplayObserver& checks, const ReplayPlatform& plat,
          size_t keptStates, const std::function<void(double)>& progress)
      : s_(session), checks_(checks), plat_(plat), most_(keptStates), progress_(progress) {}

  void FrameStart(Game& g, uint32_t frame) override {
    checks_.FrameStart(g, frame);
    if (frame % s_.interval_ == 0 && s_.kept_.size() < most_) {
      Kept k;
      k.position = frame;
      k.wait = plat_.WaitsUsed();
      SaveState(g, k.state);
      s_.kept_.push_back(std::move(k));
    }
    if (progress_ && frame % 2048 == 0 && s_.recording_.frames > 0)
      progress_(std::min(1.0, static_cast<double>(frame) / s_.recording_.frames));
  }
  void FrameShown(Game& g, uint32_t frame) override {
    s_.shownAt_.push_back(plat_.VirtualMs());
    checks_.FrameShown(g, frame);
  }

 private:
  ReplaySession& s_;
  ReplayObserver& checks_;
  const ReplayPlatform& plat_;
  size_t most_;
  const std::function<void(double)>& progress_;
};

ReplaySession::ReplaySession(Recording recording, std::function<void(double)> progress,
                             size_t keptStates)
    : recording_(std::move(recording)) {
  Index(progress, std::max<size_t>(1, keptStates));
  if (problem_.empty()) StartViewing();
  if (progress) progress(1.0);
}

ReplaySession::~ReplaySession() = default;

void ReplaySession::Index(const std::function<void(double)>& progress, size_t keptStates) {
  const std::string data = DataVerdict(recording_);
  if (!data.empty()) {
    problem_ = data;
    problemCode_ = kExitKeyFile;
    return;
  }
  if (recording_.landscape) {
    try {
      landscape_ = std::make_unique<TempLandscape>(*recording_.landscape);
    } catch (const std::exception& e) {
      problem_ = std::string("cannot write the recording's landscape: ") + e.what();
      problemCode_ = kExitOutput;
      return;
    }
  }
  // States at every interval_-th frame from 0, the last frame's end included: at most
  // keptStates of them.
  interval_ = static_cast<uint32_t>(
      std::max<uint64_t>(1, (uint64_t{recording_.frames} + keptStates) / keptStates));

  ReplayPlatform plat(recording_);  // its start-up lines nobody reads
  ReplayObserver checks(plat, recording_);
  plat.SetObserver(&checks);
  plat.QueueInput("");  // Enter at the start-up prompt
  auto g = std::make_unique<Game>(plat);
  Indexer indexer(*this, checks, plat, keptStates, progress);
  g->observer = &indexer;
  g->daylight = recording_.daylight;
  if (landscape_) g->landscapeFile = landscape_->Path();
  const int exit = RunGame(*g);
  verdict_ = ReplayVerdict(recording_, plat, checks, *g, g->FrameCount, exit);
  // The clock of play is the recorded waits played; the speaker's changes are on it too.
  totalMs_ = plat.VirtualMs();
  for (const HeadlessPlatform::Tone& t : plat.Tones()) tones_.push_back({t.atMs, t.hz});
  // A game the machine cut short shows what the player saw, no more.
  if (recording_.cut && shownAt_.size() > recording_.frames) shownAt_.resize(recording_.frames);
  if (shownAt_.empty()) {
    // The game's own message, as its message box would show it.
    problem_ = !plat.FatalBoxes().empty() ? plat.FatalBoxes().back() : verdict_;
    if (problem_.empty()) problem_ = "the recording shows no frame";
    problemCode_ = exit != 0 ? exit : kExitReplay;
  }
}

void ReplaySession::StartViewing() {
  plat_ = std::make_unique<ReplayPlatform>(recording_);
  plat_->QueueInput("");
  game_ = std::make_unique<Game>(*plat_);
  game_->daylight = recording_.daylight;
  if (landscape_) game_->landscapeFile = landscape_->Path();
  try {
    Init(*game_);
    BeginPlay(*game_);
  } catch (const RunError& e) {
    // The files changed since the pass through the recording.
    problem_ = RunErrorLine(e);
    problemCode_ = e.code();
    game_.reset();
    return;
  } catch (const std::exception& e) {
    problem_ = e.what();
    problemCode_ = 1;
    game_.reset();
    return;
  }
  RestoreState(*game_, kept_.front().state);
  plat_->MoveTo(kept_.front().wait);
  position_ = kept_.front().position;
  Show(0);
}

void ReplaySession::PlayTo(uint32_t position) {
  const bool ahead = !stuck_ && position_ <= position && position - position_ <= interval_;
  if (!ahead) {
    // The nearest kept state at or before `position`; the first is at 0.
    auto it = std::upper_bound(kept_.begin(), kept_.end(), position,
                               [](uint32_t p, const Kept& k) { return p < k.position; });
    const Kept& k = *std::prev(it);
    if (stuck_ || position_ < k.position || position_ > position) {
      RestoreState(*game_, k.state);
      plat_->MoveTo(k.wait);
      position_ = k.position;
      stuck_ = false;
    }
  }
  while (position_ < position && !stuck_ && !game_->AbortFlag) {
    try {
      LoopFrame(*game_);
      ++position_;
    } catch (const std::exception&) {
      // The recording ends inside this frame (its waits ran out, or its run-time error came):
      // what was shown stays.
      stuck_ = true;
    }
  }
}

void ReplaySession::Show(uint32_t frame) {
  if (!game_ || shownAt_.empty()) return;
  frame = std::min(frame, Frames() - 1);
  // A frame is on the screen from its drawing until the next one's: after its own wait.
  PlayTo(frame + 1);
  shown_ = frame;
}

const uint8_t* ReplaySession::Screen() const { return plat_ ? plat_->ScreenMemory() : nullptr; }

const std::array<uint8_t, 768>& ReplaySession::Palette() const {
  static const std::array<uint8_t, 768> kNone{};
  return plat_ ? plat_->Palette() : kNone;
}

uint64_t ReplaySession::ShownAt(uint32_t frame) const {
  if (shownAt_.empty()) return 0;
  return shownAt_[std::min<size_t>(frame, shownAt_.size() - 1)];
}

uint32_t ReplaySession::FrameAt(uint64_t ms) const {
  const auto it = std::upper_bound(shownAt_.begin(), shownAt_.end(), ms);
  if (it == shownAt_.begin()) return 0;
  return static_cast<uint32_t>(std::prev(it) - shownAt_.begin());
}

uint16_t ReplaySession::ToneAt(uint64_t ms) const {
  const auto it = std::upper_bound(tones_.begin(), tones_.end(), ms,
                                   [](uint64_t t, const ToneChange& c) { return t < c.ms; });
  return it == tones_.begin() ? 0 : std::prev(it)->hz;
}

size_t ReplaySession::KeptBytes() const {
  size_t bytes = 0;
  for (const Kept& k : kept_) bytes += k.state.Bytes();
  return bytes;
}

}  // namespace qav::sim

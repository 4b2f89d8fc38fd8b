// The viewer of a recording, whatever shows it (the window, the page): its keys, its clock at
// a chosen speed, the timeline, and how it ends. The backend maps its own keys and clicks to
// these, shows the session's screen, sounds Tone() and puts Title() where the player sees it.
#pragma once

#include <cstdint>
#include <string>

#include "replay_session.h"

namespace qav::sim {

enum class ViewerKey {
  kPlayPause,    // Space
  kStepForward,  // full stop, while paused
  kStepBack,     // comma, while paused
  kBack5,        // Left
  kForward5,     // Right
  kBack30,       // Page Up
  kForward30,    // Page Down
  kStart,        // Home
  kEnd,          // End
  kSlower,       // -
  kFaster,       // +
  kQuit,         // Esc
};

class ReplayViewer {
 public:
  // The speeds, slowest first; the viewer starts at 1.
  static constexpr double kSpeeds[] = {0.25, 0.5, 1, 2, 4, 8, 16};

  // Plays from the start, at once.
  explicit ReplayViewer(ReplaySession& session);

  void Key(ViewerKey key);
  // A click on the timeline: `part` of the way along it (0 to 1).
  void Seek(double part);
  // `realMs` of real time went by: the recording's clock moves on at the speed (unless paused)
  // and the session shows the frame of that moment. At the end it holds the last frame.
  void Advance(double realMs);
  // Real milliseconds until the next frame is due; 0 when nothing will change by itself.
  double MsToNextFrame() const;

  uint64_t TimeMs() const { return static_cast<uint64_t>(time_); }
  uint64_t TotalMs() const { return session_.TotalMs(); }
  // Where the timeline's marker goes, 0 to 1.
  double Part() const;
  double Speed() const { return kSpeeds[speed_]; }
  bool Paused() const { return paused_; }
  bool AtEnd() const { return atEnd_; }
  bool QuitAsked() const { return quit_; }
  // What the speaker plays now: the recording's tone while it plays, else silence.
  uint16_t Tone() const;
  // "0:12.3 / 1:05.0, 2x", with ", paused at frame 369" while paused; at the end, whether the
  // game ended as recorded (or how it differs).
  std::string Title() const;
  // The game no longer played as recorded, and the viewer has come to where it shows: then the
  // viewer ends as qav9j-sim --replay does for a difference.
  bool DifferenceSeen() const { return differenceSeen_; }
  int ExitCode() const;

 private:
  void SetTime(double ms);

  ReplaySession& session_;
  double time_ = 0;
  size_t speed_ = 2;
  bool paused_ = false;
  bool atEnd_ = false;
  bool quit_ = false;
  bool differenceSeen_ = false;
};

// A time of the recording as the title shows it: "1:05.0", or "1:02:05.0" from an hour on.
std::string ViewerClock(uint64_t ms);

}  // namespace qav::sim

// Recordings of play: what the game saw from the machine (its arguments, the time of day, and
// every wait with the timer ticks and key bytes delivered inside it), and a digest of the state
// at the end, so that a run can be played back exactly and checked.
//
// The file is text, one item a line, lines ended by "\n" (a "\r" before it is ignored):
//
//   QAV9J recording 1
//   args "-1" "two words" "" "say \"hi\"" "\\ \x01\xff"
//   time 12 34 56 78
//   w 30 2
//   w 30 1 48
//   w 100 2 c8 01
//   end 3 9a0c51b2f3e4d5c6
//
// - line 1: the magic and the format's version (1);
// - line 2: "args", then each of the game's arguments, a space before each, in double quotes;
//   inside them \" is a quote, \\ a backslash and \xHH (two hex digits) any byte below 0x20, 0x7f
//   and every byte from 0x80 (the bytes are kept as they are, whatever their encoding);
// - line 3: "time HOURS MINUTES SECONDS HUNDREDTHS", what Now() gave (0-23, 0-59, 0-59, 0-99);
// - then "look day" when the game was played in the day look (--day); no such line: night;
// - then one line per wait, in order: "w MS TICKS" and the key bytes delivered in it, in
//   delivery order, each two hex digits (at most 255 a line). MS and TICKS are decimal, 0 to
//   4294967295. Inside one wait the order of keys and ticks does not matter: the two handlers
//   touch separate state and the game runs nothing between them;
// - last: "end FRAMES DIGEST": the frames played (at least 1) and StateDigest at the end of the
//   last of them, in 16 hex digits. Nothing may follow it.
//
// The waits are every Delay call made while the keyboard and timer handlers were installed,
// the last frame's own wait included (the game ends after it). The digest is taken when the
// last frame has been shown (the FrameObserver's FrameShown of frame FRAMES - 1), before that
// frame's wait: the frame in which AbortFlag became true, by a key delivered in one of its waits.
// A recorder need not digest every frame: nothing changes between FrameShown and the frame's
// wait, so the digest taken at FrameShown when AbortFlag is set, or else at the start of the
// wait that is about to deliver byte 1, Esc (before its keys and ticks), is the same value.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform.h"

namespace qav {

struct Game;

constexpr int kRecordingVersion = 1;
constexpr size_t kMaxKeysPerWait = 255;

struct RecordedWait {
  uint32_t ms = 0;
  uint32_t ticks = 0;
  std::vector<uint8_t> keys;  // in the order delivered
  bool operator==(const RecordedWait& o) const {
    return ms == o.ms && ticks == o.ticks && keys == o.keys;
  }
};

struct Recording {
  std::vector<std::string> args;  // the game's, the desktop's own options taken out
  TimeOfDay time;                 // what Now() returned
  bool daylight = false;          // the day look (a "look day" line after the time)
  std::vector<RecordedWait> waits;
  uint32_t frames = 0;  // frames played
  uint64_t digest = 0;  // StateDigest when the last frame was shown
};

// A recording that cannot be used: "NAME:LINE: reason", or "NAME: reason" for the file as a
// whole (line 0).
class RecordingError : public std::runtime_error {
 public:
  RecordingError(const std::string& message, int line) : std::runtime_error(message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Writes a recording as play goes: Start once, Wait for each wait, End once. Misuse (out of
// order, or a wait of more than kMaxKeysPerWait keys, which no reader would take) throws
// std::logic_error before anything of it is written.
class RecordingWriter {
 public:
  explicit RecordingWriter(std::ostream& out) : out_(out) {}
  void Start(const std::vector<std::string>& args, const TimeOfDay& time, bool daylight = false);
  void Wait(const RecordedWait& wait);
  // Also flushes the stream.
  void End(uint32_t frames, uint64_t digest);

 private:
  enum class Stage { New, Waits, Ended };
  std::ostream& out_;
  Stage stage_ = Stage::New;
};

// A whole recording through RecordingWriter.
void WriteRecording(std::ostream& out, const Recording& r);

// Reads a recording; `name` names it in errors. Throws RecordingError.
Recording ParseRecording(std::istream& in, const std::string& name);
// The file at `path`; one that cannot be opened is a RecordingError too.
Recording LoadRecording(const std::string& path);

// One argument as the args line writes it, quotes included.
std::string QuoteArg(const std::string& arg);
// 16 lowercase hex digits.
std::string DigestHex(uint64_t digest);

// 64-bit FNV-1a over the state that decides the rest of a game, serialised field by field as
// fixed-width little-endian integers (enumerations one byte, flags one byte 0 or 1), in this
// order:
//   RandSeed (4), Counter (4), Screen.Left (2), AbortFlag (1), KeyState and OldKeys (129 each);
//   Drom: MapX, Mapy, ScreenX, Screeny, Width, Height, XSpeed, YSpeed, Angle, Direction,
//     AccelRate, FlipRate, Bombrate, shootrate, LastAccel, LastFlip, Lastbomb, LastShoot,
//     MaxSpeed, WheelHeight, ControlTime, Tilt, the 16 SmokeTrails (x, y), ControlState,
//     EngineSpeed, SmokeColor (everything but its picture handles);
//   each bullet slot 1..MAXBULLET: Used, and when used MapX, Mapy, ScreenX, Screeny, Width,
//     Height, XSpeed, YSpeed, Owner, Color, Age, Kind;
//   each bomb slot 1..MAXBOMB: Used, and when used the same sprite and motion fields, Owner,
//     Angle (a free slot is written over before it is read again, so only its flag counts);
//   UsedBuildings (2), then each building in use (the count clipped to the table): MapX, Mapy,
//     ScreenX, Screeny, Width, Height, Health, Kind, Owner, LastShot, ShootRate, ShootSpeed;
//   HeightTable and WaterTable (WORLDWIDTH bytes each) and VPage (PAGESIZE bytes), each after a
//     byte 1, or a lone byte 0 when it is not allocated.
// The world rows are left out: a crater changes HeightTable too, and the page shows the window.
// Allocates nothing, so it may run in every frame of play.
uint64_t StateDigest(const Game& g);

}  // namespace qav

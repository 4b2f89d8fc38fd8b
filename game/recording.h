// Recordings of play: what the game saw from the machine (its arguments, the time of day, and
// every wait with the timer ticks and key bytes delivered inside it), the data it was played
// over, and digests of its state along the way and at the end, so that a run can be played
// back exactly and checked.
//
// The file is text, one item a line, lines ended by "\n" (a "\r" before it is ignored):
//
//   QAV9J recording 2
//   args "-1" "two words" "" "say \"hi\"" "\\ \x01\xff"
//   time 12 34 56 78
//   data 5e1f00aa3c2b9d17
//   w 30 2
//   w 30 1 48
//   c 100 0d5e6f7a8b9c1d2e
//   w 100 2 c8 01
//   end 3 9a0c51b2f3e4d5c6
//
// - line 1: the magic and the format's version, 2 (version 1, the same without the items marked
//   "2:" below, is still read);
// - line 2: "args", then each of the game's arguments, a space before each, in double quotes;
//   inside them \" is a quote, \\ a backslash and \xHH (two hex digits) any byte below 0x20, 0x7f
//   and every byte from 0x80 (the bytes are kept as they are, whatever their encoding);
// - line 3: "time HOURS MINUTES SECONDS HUNDREDTHS", what Now() gave (0-23, 0-59, 0-59, 0-99);
// - then "look day" when the game was played in the day look (--day); no such line: night;
// - 2: then "data DIGEST": DataDigest of the data files the game was played over, 16 hex digits;
// - 2: then, only for a game played over a landscape file other than the data folder's, that
//   file: "land SIZE" (its bytes, 1 to kMaxEmbeddedLandscape) and its bytes in lines "l HEX",
//   64 bytes a line in two hex digits each, the last line holding the rest. A replay plays over
//   it in place of the folder's nqav2.ln2, and DataDigest counts it in that file's place;
// - then one line per wait, in order: "w MS TICKS" and the key bytes delivered in it, in
//   delivery order, each two hex digits (at most 255 a line). MS and TICKS are decimal, 0 to
//   4294967295. Inside one wait the order of keys and ticks does not matter: the two handlers
//   touch separate state and the game runs nothing between them;
// - 2: among the waits, checkpoints "c FRAME DIGEST": StateDigest when frame FRAME (from 0) was
//   shown, before its wait; every kCheckpointFrames frames from frame kCheckpointFrames on, in
//   rising order, each after the waits of the frames before it. A replay names the first one
//   it does not meet;
// - last: "end FRAMES DIGEST": the frames played (at least 1) and StateDigest at the end of the
//   last of them, in 16 hex digits;
// - 2: or last, "fail ERROR FRAMES DIGEST": the run-time error ERROR (its number, 1 to 255)
//   stopped the game after FRAMES frames had been shown (0 or more), with StateDigest taken when
//   it stopped. A replay ends in the same error;
// - 2: or last, "cut FRAMES DIGEST": the machine failed the game (its display went away, say)
//   after FRAMES frames had been shown (at least 1), DIGEST at the last of them, as for "end".
//   A replay plays the recorded waits and ends where they end. Nothing may follow any end.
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
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "main.h"
#include "platform.h"

namespace qav {

constexpr int kRecordingVersion = 2;  // written; 1 and 2 are read
constexpr size_t kMaxKeysPerWait = 255;
constexpr uint32_t kCheckpointFrames = 100;  // 3 seconds of play
constexpr size_t kMaxEmbeddedLandscape = 1 << 20;

struct RecordedWait {
  uint32_t ms = 0;
  uint32_t ticks = 0;
  std::vector<uint8_t> keys;  // in the order delivered
  bool operator==(const RecordedWait& o) const {
    return ms == o.ms && ticks == o.ticks && keys == o.keys;
  }
};

struct Checkpoint {
  uint32_t frame = 0;
  uint64_t digest = 0;  // StateDigest when the frame was shown
  bool operator==(const Checkpoint& o) const { return frame == o.frame && digest == o.digest; }
};

struct Recording {
  int version = kRecordingVersion;
  std::vector<std::string> args;         // the game's, the desktop's own options taken out
  TimeOfDay time;                        // what Now() returned
  bool daylight = false;                 // the day look (a "look day" line after the time)
  uint64_t dataDigest = 0;               // 2: DataDigest of the data played over
  std::optional<std::string> landscape;  // 2: the landscape file played over, when not the folder's
  std::vector<RecordedWait> waits;
  std::vector<Checkpoint> checkpoints;  // 2
  uint32_t frames = 0;                  // frames played, or shown before the error
  uint64_t digest = 0;  // StateDigest when the last frame was shown, or when the error stopped it
  int error = 0;        // 2: the run-time error that stopped the game; 0 when it ended normally
  bool cut = false;     // 2: the machine failed the game after `frames` frames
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

// Writes a recording as play goes: Start once (with the head of `head`: its version, args,
// time, look, data digest and landscape), Wait for each wait and Checkpoint in between, then
// End or Fail once. Misuse (out of order, a wait of more than kMaxKeysPerWait keys, an item its
// version does not have) throws std::logic_error before anything of it is written.
class RecordingWriter {
 public:
  // Appends to `out`.
  explicit RecordingWriter(std::string& out) : out_(out) {}
  void Start(const Recording& head);
  // A version-2 head of a game played over the data folder.
  void Start(const std::vector<std::string>& args, const TimeOfDay& time, bool daylight,
             uint64_t dataDigest);
  void Wait(const RecordedWait& wait);
  void Checkpoint(uint32_t frame, uint64_t digest);
  void End(uint32_t frames, uint64_t digest);
  void Fail(int error, uint32_t frames, uint64_t digest);
  void Cut(uint32_t frames, uint64_t digest);

 private:
  enum class Stage { New, Waits, Ended };
  std::string& out_;
  Stage stage_ = Stage::New;
  int version_ = kRecordingVersion;
  std::optional<uint32_t> lastCheckpoint_;
};

// Records a game as it is played, for the desktop and the page alike: the platform's play
// observer (the time read, every wait of play) and the game's frame observer (checkpoints, the
// last frame's digest). The text is kept until the end, so that a game that does not reach its
// end replaces no earlier file; Finish gives it whole.
class GameRecorder : public PlayObserver, public FrameObserver {
 public:
  // `args`: the game's own arguments; `dataDigest`: DataDigest of the data it plays over;
  // `landscape`: the landscape file it plays over, when not the data folder's.
  GameRecorder(std::vector<std::string> args, bool daylight, uint64_t dataDigest,
               std::optional<std::string> landscape = std::nullopt);

  void TimeRead(const TimeOfDay& t) override { time_ = t; }
  void Waited(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& keys) override;
  void FrameStart(Game& g, uint32_t frame) override;
  void FrameShown(Game& g, uint32_t frame) override;

  // After RunGame returned `exitCode`: the whole recording in `text`, true when the game played:
  // it ended normally, by a run-time error (the fail end), or by a failure of the machine (the
  // cut end, exit code 1, once a frame was shown). False with `why` when there is nothing to
  // keep: the game stopped before play.
  bool Finish(const Game& g, int exitCode, std::string& text, std::string& why);

 private:
  std::string out_;
  RecordingWriter writer_{out_};
  Recording head_;
  TimeOfDay time_{};      // the last time of day the game read
  bool started_ = false;  // the first frame began
  uint32_t shown_ = 0;    // frames shown
  uint64_t lastDigest_ = 0;
  std::string failed_;
};

// A whole recording through RecordingWriter: its text, or written to `out`.
std::string RecordingText(const Recording& r);
void WriteRecording(std::ostream& out, const Recording& r);

// Reads a recording, the text `text` or all of `in`; `name` names it in errors. Throws
// RecordingError.
Recording ParseRecordingText(const std::string& text, const std::string& name);
Recording ParseRecording(std::istream& in, const std::string& name);
// The file at `path`; one that cannot be opened is a RecordingError too.
Recording LoadRecording(const std::string& path);

// One argument as the args line writes it, quotes included.
std::string QuoteArg(const std::string& arg);
// 16 lowercase hex digits.
std::string DigestHex(uint64_t digest);

// The bytes of the file at `path`, as DataDigest reads a data file; nothing when it cannot be
// read (missing, or not readable).
std::optional<std::string> DataFileBytes(const std::string& path);

// 64-bit FNV-1a over the data files in the current folder, in the order of kDataFiles: for each
// its name and a byte 0, then a byte 0 when it cannot be read, else a byte 1, its size as 8
// bytes little-endian and its bytes. `landscape` given, it counts as nqav2.ln2's bytes.
uint64_t DataDigest(const std::optional<std::string>& landscape = std::nullopt);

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

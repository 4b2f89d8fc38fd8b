// Videos of recorded games (qav9j-sim --replay FILE --video OUT), read back through FFmpeg's
// decoders: every picture for its recorded time, the speaker's tone where the game beeped, a
// GIF's pictures exactly the runner's screens, and nothing left behind by a video that cannot
// be made.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "decoded.h"
#include "file_size_limit.h"
#include "recording.h"
#include "runner_test_util.h"
#include "screen_rgb.h"
#include "sim_runner.h"
#include "test_data.h"
#include "video_writer.h"

namespace qav::video {
namespace {

using namespace sim::testutil;
using namespace testutil;
using sim::SimOptions;
using sim::SimResult;
using sim::VideoKind;
namespace fs = std::filesystem;

constexpr int kMsPerFrame = 30, kMsPerBeep = 100;

// The pictures' times and the beeps, as the recording's waits give them: a frame ends with its
// 30 ms wait; the 100 ms waits inside a frame are its beeps, before it is shown.
struct Timeline {
  std::vector<uint64_t> shown;  // when each frame was shown, from the first
  std::vector<uint64_t> beeps;  // when each beep began, on the same clock
  uint64_t end = 0;             // when the last wait ended
};

Timeline TimelineOf(const Recording& rec) {
  Timeline t;
  uint64_t now = 0;
  std::vector<uint64_t> shownAt, beepAt;
  for (const RecordedWait& w : rec.waits) {
    if (w.ms == kMsPerFrame) shownAt.push_back(now);
    if (w.ms == kMsPerBeep) beepAt.push_back(now);
    now += w.ms;
  }
  const uint64_t origin = shownAt.empty() ? 0 : shownAt.front();
  for (uint64_t s : shownAt) t.shown.push_back(s - origin);
  for (uint64_t b : beepAt) t.beeps.push_back(b - origin);
  t.end = now - origin;
  return t;
}

// The recordings the tests play: the README's bombing run (two beeps) and its first frames.
class Videos : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testdata::TempFolder;
    Record(kBombingRun, "bombing.qrec", 218);
    Record(kBombingRun, "short.qrec", 24);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static void Record(const std::string& keys, const std::string& name, uint32_t frames) {
    std::ofstream(*folder_ / "run.keys") << keys;
    SimOptions o;
    o.dataDir = QAV_DATA_DIR;
    o.seed = "-1";
    o.keysFile = *folder_ / "run.keys";
    o.frames = frames;
    o.recordFile = *folder_ / name;
    std::ostringstream out, err;
    ASSERT_EQ(sim::RunSim(o, out, err).exitCode, 0) << err.str();
  }
  static std::string Recorded(const std::string& name) { return *folder_ / name; }

  SimResult Replay(const std::string& recording, const sim::VideoRequest& video) {
    SimOptions o;
    o.dataDir = QAV_DATA_DIR;
    o.replayFile = recording;
    o.video = video;
    sim::SimHost host;
    host.openVideo = OpenVideo;
    out.str("");
    err.str("");
    return sim::RunSim(o, out, err, host);
  }
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(work.path())) names.push_back(e.path().filename());
    return names;
  }

  static constexpr char kBombingRun[] =
      "1 0xE0\n1 0x48\n5 0xE0\n5 0xC8\n8 0xE0\n8 0x4B\n10 0xE0\n10 0xCB\n54 0xE0\n54 0x4D\n"
      "56 0xE0\n56 0xCD\n60 0x30\n61 0xB0\n77 0x30\n78 0xB0\n94 0x30\n95 0xB0\n111 0x30\n"
      "112 0xB0\n128 0x30\n129 0xB0\n145 0x30\n146 0xB0\n162 0x30\n163 0xB0\n179 0x30\n"
      "180 0xB0\n196 0x30\n197 0xB0\n213 0x30\n214 0xB0\n";
  static testdata::TempFolder* folder_;
  testdata::TempFolder work;
  std::ostringstream out, err;
};
testdata::TempFolder* Videos::folder_ = nullptr;

struct Kind {
  const char* name;
  const char* file;
  VideoKind kind;
  const char* videoCodec;
  const char* audioCodec;  // "" for none
  size_t audioFrame;       // the codec's samples a frame, which its last frame is padded to
};
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

const Kind kWebm{"Webm", "run.webm", VideoKind::kWebm, "vp9", "opus", 1};
const Kind kMp4{"Mp4", "run.mp4", VideoKind::kMp4, "h264", "aac", 1024};
const Kind kGif{"Gif", "run.gif", VideoKind::kGif, "gif", "", 1};

class VideoKinds : public Videos, public ::testing::WithParamInterface<Kind> {};
class SoundKinds : public VideoKinds {};

// The real program: as many pictures as frames, each from its recorded time, the whole as long
// as the recorded waits, and the sound sample for sample.
TEST_P(VideoKinds, EveryFrameForItsRecordedTime) {
  const Kind& k = GetParam();
  const Recording rec = LoadRecording(Recorded("bombing.qrec"));
  const Timeline t = TimelineOf(rec);
  ASSERT_EQ(t.shown.size(), rec.frames);
  ASSERT_EQ(t.beeps.size(), 2u);  // the hangar, the petrol store
  const ProgramRun run =
      RunIn(work.path().string(), "'" QAV_SIM_BINARY "' --data '" QAV_DATA_DIR "' --replay '" +
                                      Recorded("bombing.qrec") + "' --video " + k.file +
                                      " --video-scale 1");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no progress line off a terminal
  EXPECT_TRUE(EndsWith(run.out, "qav9j-sim: the replay ended as recorded: 218 frames\n"));

  const Decoded d = Decode(work / k.file, false);
  EXPECT_EQ(d.videoCodec, k.videoCodec);
  EXPECT_EQ(d.audioCodec, k.audioCodec);
  EXPECT_EQ(d.width, 320);
  EXPECT_EQ(d.height, 240);
  ASSERT_EQ(d.pictures.size(), rec.frames);
  const double first = d.pictures.front().start;
  for (size_t i = 0; i < d.pictures.size(); ++i) {
    ASSERT_NEAR(d.pictures[i].start - first, t.shown[i] / 1000.0, 0.0005) << "frame " << i;
  }
  const double seconds = t.end / 1000.0;
  EXPECT_NEAR(d.containerSeconds, seconds, kMsPerFrame / 1000.0);
  const DecodedPicture& last = d.pictures.back();
  if (last.duration > 0) {
    EXPECT_NEAR(last.start - first + last.duration, seconds, 0.0005);
  }

  if (*k.audioCodec == '\0') return;
  ASSERT_EQ(d.sampleRate, kAudioRate);
  const size_t samples = t.end * kAudioRate / 1000;
  // Decoders give the codec's whole last frame; the container says where the sound ends.
  EXPECT_EQ(d.samples.size(), (samples + k.audioFrame - 1) / k.audioFrame * k.audioFrame);
  if (d.audioStreamSeconds >= 0) {
    EXPECT_NEAR(d.audioStreamSeconds, seconds, 1.0 / kAudioRate);
  }
}

// Where the recording beeps, the sound is the desktop's tone: 80 Hz for 100 ms; elsewhere
// there is silence.
TEST_P(SoundKinds, TheBeepsAreTheSpeakersTone) {
  const Kind& k = GetParam();
  const Timeline t = TimelineOf(LoadRecording(Recorded("bombing.qrec")));
  ASSERT_EQ(Replay(Recorded("bombing.qrec"), {work / k.file, k.kind, 1, false}).exitCode, 0)
      << err.str();
  const Decoded d = Decode(work / k.file, false);
  ASSERT_FALSE(d.pictures.empty());
  // The sound's clock is the pictures': a container may start both a little after 0.
  const double offset = d.pictures.front().start - d.audioStart;
  const double perMs = kAudioRate / 1000.0;
  // The tone's spans: samples louder than a third of its level, gaps under a period bridged.
  constexpr float kLoud = 0.05f;
  struct Span {
    size_t from, to;
  };
  std::vector<Span> spans;
  for (size_t i = 0; i < d.samples.size(); ++i) {
    if (std::fabs(d.samples[i]) < kLoud) continue;
    if (!spans.empty() && i - spans.back().to < static_cast<size_t>(15 * perMs)) {
      spans.back().to = i;
    } else {
      spans.push_back({i, i});
    }
  }
  ASSERT_EQ(spans.size(), t.beeps.size());
  for (size_t b = 0; b < spans.size(); ++b) {
    SCOPED_TRACE("beep " + std::to_string(b + 1));
    const double start = spans[b].from / perMs - offset * 1000;
    const double length = (spans[b].to - spans[b].from) / perMs;
    EXPECT_NEAR(start, static_cast<double>(t.beeps[b]), 4.0);
    EXPECT_NEAR(length, 100.0, 6.0);
    // Its pitch from the rising crossings of zero inside it.
    std::vector<size_t> rising;
    for (size_t i = spans[b].from + 1; i <= spans[b].to; ++i) {
      if (d.samples[i - 1] < 0 && d.samples[i] >= 0) rising.push_back(i);
    }
    ASSERT_GE(rising.size(), 6u);
    const double periods = static_cast<double>(rising.size() - 1);
    const double hz = periods * kAudioRate / static_cast<double>(rising.back() - rising.front());
    EXPECT_NEAR(hz, 80.0, 1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, VideoKinds, ::testing::Values(kWebm, kMp4, kGif),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Kinds, SoundKinds, ::testing::Values(kWebm, kMp4),
                         [](const auto& info) { return info.param.name; });

struct Shape {
  const char* name;
  int scale;
  bool square;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

class GifShapes : public Videos, public ::testing::WithParamInterface<Shape> {};

// Each picture of the GIF, decoded, is the runner's screen of that frame (a run stopped there
// by --frames), each of its pixels the one under the picture's centre: whole columns, and at 4:3
// the rows spread as the desktop's whole scaling spreads them, in the game's own colours.
TEST_P(GifShapes, PicturesAreTheRunnersScreens) {
  const Shape& shape = GetParam();
  const Recording rec = LoadRecording(Recorded("short.qrec"));
  ASSERT_EQ(
      Replay(Recorded("short.qrec"), {work / "run.gif", VideoKind::kGif, shape.scale, shape.square})
          .exitCode,
      0)
      << err.str();
  const Decoded d = Decode(work / "run.gif", true);
  const int w = 320 * shape.scale, h = (shape.square ? 200 : 240) * shape.scale;
  ASSERT_EQ(d.width, w);
  ASSERT_EQ(d.height, h);
  ASSERT_EQ(d.pictures.size(), rec.frames);
  std::ofstream(work / "run.keys") << kBombingRun;
  for (uint32_t frame = 0; frame < rec.frames; ++frame) {
    SimOptions o;
    o.dataDir = QAV_DATA_DIR;
    o.seed = "-1";
    o.keysFile = work / "run.keys";
    o.frames = frame + 1;
    const SimResult shot = sim::RunSim(o, out, err);
    ASSERT_TRUE(shot.captured);
    const std::vector<uint8_t> rgb = ScreenToRgb(shot.screen.data(), shot.palette);
    const std::vector<uint8_t>& got = d.pictures[frame].rgb;
    ASSERT_EQ(got.size(), static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
      const int row = static_cast<int>((2 * y + 1) * 200 / (2 * h));
      for (int x = 0; x < w; ++x) {
        const int column = x / shape.scale;
        const uint8_t* want = &rgb[(static_cast<size_t>(row) * 320 + column) * 3];
        const uint8_t* have = &got[(static_cast<size_t>(y) * w + x) * 3];
        ASSERT_TRUE(want[0] == have[0] && want[1] == have[1] && want[2] == have[2])
            << "frame " << frame << " at " << x << "," << y << ": " << int(have[0]) << ","
            << int(have[1]) << "," << int(have[2]) << " for " << int(want[0]) << "," << int(want[1])
            << "," << int(want[2]) << " (index "
            << int(shot.screen[static_cast<size_t>(row) * 320 + column]) << ")";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, GifShapes,
                         ::testing::Values(Shape{"FourThirdsOnce", 1, false},
                                           Shape{"SquareTwice", 2, true},
                                           Shape{"FourThirdsThrice", 3, false}),
                         [](const auto& info) { return info.param.name; });

// A terminal sees how far the video has got, on one line that ends when the game does (a
// terminal of `script`'s, which ends lines in "\r\n"); anything else sees nothing of it.
TEST_F(Videos, ProgressOnATerminalAlone) {
  const std::string command = "'" QAV_SIM_BINARY "' --data '" QAV_DATA_DIR "' --replay '" +
                              Recorded("short.qrec") + "' --video run.gif --video-scale 1";
  const ProgramRun shown =
      RunIn(work.path().string(), "script -qec \"" + command + " >/dev/null\" /dev/null");
  ASSERT_EQ(shown.code, 0) << shown.err;
  EXPECT_EQ(shown.out.rfind("\rqav9j-sim: video: frame 1 of 24 (4%)\r", 0), 0u) << shown.out;
  EXPECT_TRUE(EndsWith(shown.out, "\rqav9j-sim: video: frame 24 of 24 (100%)\r\n")) << shown.out;
  EXPECT_EQ(Occurrences(shown.out, "\n"), 1u) << shown.out;

  const ProgramRun plain = RunIn(work.path().string(), command);
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(plain.err, "");
}

struct Failure {
  const char* name;
  std::function<void(const fs::path& work, SimOptions& o)> arrange;
  const char* video;  // in the work folder unless absolute
  VideoKind kind;
  int code;
  const char* says;      // part of what is said, {video} the video's name
  rlim_t sizeLimit = 0;  // the files written may grow this far; 0: as far as they like
};
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

class VideoFailures : public Videos, public ::testing::WithParamInterface<Failure> {};

// A video that cannot be made is said, with its reason, and leaves nothing behind.
TEST_P(VideoFailures, SayWhyAndLeaveNothing) {
  const Failure& f = GetParam();
  fs::copy_file(Recorded("short.qrec"), work / "game.qrec");
  SimOptions o;
  o.dataDir = QAV_DATA_DIR;
  o.replayFile = work / "game.qrec";
  const std::string video = f.video[0] == '/' ? f.video : work / f.video;
  o.video = sim::VideoRequest{video, f.kind, 1, false};
  f.arrange(work.path(), o);
  const std::vector<std::string> before = Listing();
  sim::SimHost host;
  host.openVideo = OpenVideo;
  {
    std::optional<testdata::FileSizeLimit> limit;
    if (f.sizeLimit != 0) limit.emplace(f.sizeLimit);
    EXPECT_EQ(sim::RunSim(o, out, err, host).exitCode, f.code);
  }
  std::string says = f.says;
  const size_t at = says.find("{video}");
  if (at != std::string::npos) says.replace(at, 7, video);
  EXPECT_NE(err.str().find(says), std::string::npos) << err.str();
  EXPECT_EQ(Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoFailures,
    ::testing::Values(
        Failure{"DamagedRecording",
                [](const fs::path& w, SimOptions&) {
                  std::ofstream(w / "game.qrec", std::ios::app) << "w 30 1\n";
                },
                "v.webm", VideoKind::kWebm, sim::kExitRecording, "a line after the end line"},
        Failure{"OtherData",
                [](const fs::path& w, SimOptions& o) {
                  fs::create_directory(w / "data");
                  testdata::WriteDataSet(w / "data");
                  o.dataDir = (w / "data").string();
                },
                "v.webm", VideoKind::kWebm, sim::kExitRecording,
                "differ from those the game was recorded over"},
        Failure{"ReplayDiffers",
                [](const fs::path& w, SimOptions&) {
                  std::vector<std::string> lines = ReadLines(w / "game.qrec");
                  lines[10] = "w 30 0 10";  // Q held from there on
                  std::ofstream file(w / "game.qrec", std::ios::trunc);
                  for (const std::string& l : lines) file << l << '\n';
                },
                "v.gif", VideoKind::kGif, sim::kExitReplay,
                "qav9j-sim: no video written to \"{video}\": the replay did not end as recorded\n"},
        Failure{"NoSuchFolder", [](const fs::path&, SimOptions&) {}, "no/v.webm", VideoKind::kWebm,
                sim::kExitOutput,
                "qav9j-sim: cannot write the video \"{video}\": No such file or directory\n"},
        // It fills up part-way, in the file under a name of its own, which goes.
        Failure{"FileTooLarge", [](const fs::path&, SimOptions&) {}, "v.gif", VideoKind::kGif,
                sim::kExitOutput, "qav9j-sim: cannot write the video \"{video}\": File too large\n",
                65536},
        Failure{"FullDevice", [](const fs::path&, SimOptions&) {}, "/dev/full", VideoKind::kWebm,
                sim::kExitOutput,
                "qav9j-sim: cannot write the video \"{video}\": No space left on device\n"},
        Failure{"Mp4OntoADevice", [](const fs::path&, SimOptions&) {}, "/dev/full", VideoKind::kMp4,
                sim::kExitOutput,
                "\"/dev/full\": an MP4 file is completed at its start when it ends"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qav::video

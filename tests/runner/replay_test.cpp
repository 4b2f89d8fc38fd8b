// Recording a game as the desktop does (ticks and keys only inside the waits, every wait
// written as it ends) and playing it back with the runner, in this process and as a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "main.h"
#include "platform_headless.h"
#include "recorded_games.h"
#include "recording.h"
#include "runner_test_util.h"
#include "scancodes.h"
#include "sim_runner.h"
#include "test_data.h"

namespace qav::sim {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

class Replay : public ::testing::Test {
 protected:
  void SetUp() override { testdata::WriteDataSet(scratch.path()); }

  // Plays `c` as the desktop would, recording to "rec.txt" in the scratch folder (the current
  // folder, which also holds the data): in version 1, written wait by wait as recordings before
  // version 2 were, so that those still replay.
  Recording RecordGame(const RecordedGame& c) {
    if (c.flatGround) {
      testdata::WriteLandscape(scratch.path() / "nqav2.ln2",
                               std::vector<testdata::LandColumn>(WORLDWIDTH, {150, 150}));
    }
    {
      std::string text;
      RecordingWriter writer(text);
      RecordingPlatform plat(&writer, c);
      plat.SetArgs(c.args);
      plat.QueueInput("");
      auto g = std::make_unique<Game>(plat);
      plat.game = g.get();
      DigestKeeper keeper;
      g->observer = &keeper;
      Recording head;
      head.version = 1;
      head.args = c.args;
      head.time = plat.Now();
      writer.Start(head);
      EXPECT_EQ(RunGame(*g), 0) << plat.ErrorOutput();
      writer.End(g->FrameCount, keeper.last);
      frameOfWait = plat.frameOfWait;
      std::ofstream file(RecPath(), std::ios::binary);
      file << text;
      EXPECT_TRUE(file.good());
    }
    return LoadRecording(RecPath());
  }

  // The same game recorded by the game's own recorder, in the current version; over the file
  // `landscape` when given, which the recording then holds.
  Recording RecordGameNow(const RecordedGame& c, const std::string& landscape = "") {
    return RecordNow(c, RecPath(), landscape);
  }

  std::string RecPath() const { return scratch / "rec.txt"; }

  SimResult ReplayInProcess(SimOptions o = {}) {
    o.dataDir = scratch.path().string();
    o.replayFile = RecPath();
    out.str("");
    err.str("");
    return RunSim(o, out, err);
  }

  ProgramRun ReplayProgram(const std::string& more = "") {
    return RunIn(work.path().string(), "'" QAV_SIM_BINARY "' --data '" + scratch.path().string() +
                                           "' --replay '" + RecPath() + "' " + more);
  }

  // Replaces field `field` (from 0) of the recording's line `index` (from 0).
  void EditField(size_t index, size_t field, const std::string& value) {
    std::vector<std::string> lines = ReadLines(RecPath());
    ASSERT_LT(index, lines.size());
    std::istringstream in(lines[index]);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    ASSERT_LT(field, fields.size()) << lines[index];
    fields[field] = value;
    std::string line = fields[0];
    for (size_t k = 1; k < fields.size(); ++k) line += " " + fields[k];
    lines[index] = line;
    WriteLines(lines);
  }
  void WriteLines(const std::vector<std::string>& lines) {
    std::ofstream file(RecPath(), std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) file << l << '\n';
  }

  testdata::ScratchFolder scratch;
  testdata::TempFolder work;
  std::ostringstream out, err;
  std::vector<uint32_t> frameOfWait;
};

class ReplayRoundTrip : public Replay, public ::testing::WithParamInterface<RecordedGame> {};

TEST_P(ReplayRoundTrip, PlaysBackExactlyInProcessAndAsAProgram) {
  const Recording rec = RecordGame(GetParam());
  ASSERT_GT(rec.frames, 15u);
  ASSERT_EQ(rec.waits.size(), frameOfWait.size());
  size_t keys = 0, beeps = 0;
  uint64_t ticks = 0;
  for (const RecordedWait& w : rec.waits) {
    keys += w.keys.size();
    beeps += w.ms == 100;
    ticks += w.ticks;
  }
  EXPECT_GT(keys, 10u);

  SimOptions o;
  o.traceFile = work / "trace.jsonl";
  o.screenshotFile = work / "shot.png";
  o.dumpFile = work / "world.bin";
  const SimResult r = ReplayInProcess(o);
  ASSERT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(r.framesRun, rec.frames);
  EXPECT_TRUE(r.captured);
  EXPECT_TRUE(fs::exists(work / "shot.png"));
  EXPECT_EQ(fs::file_size(work / "world.bin"), 519800u);
  const std::vector<std::string> trace = ReadLines(work / "trace.jsonl");
  ASSERT_EQ(trace.size(), rec.frames);
  // Exactly the recorded ticks: all but the last wait's came before the last frame was shown.
  EXPECT_EQ(Field(trace.back(), "Counter"), static_cast<long long>(ticks - rec.waits.back().ticks));
  // Every beep is a wait of 100 ms (the test landscape beeps none while it loads).
  EXPECT_EQ(Field(trace.back(), "bops"), static_cast<long long>(beeps));
  if (GetParam().escInBeep) {
    ASSERT_GT(beeps, 0u);
    // Esc came in a beep of the last frame, before it was shown; its own wait followed.
    const RecordedWait& escWait = rec.waits[rec.waits.size() - 2];
    EXPECT_EQ(escWait.ms, 100u);
    EXPECT_EQ(escWait.keys.back(), Make(Scan::Esc));
  }

  // The match is said where the game's text goes, after it.
  const std::string said =
      "qav9j-sim: the replay ended as recorded: " + std::to_string(rec.frames) + " frames\n";
  EXPECT_TRUE(EndsWith(out.str(), said)) << out.str();
  EXPECT_EQ(Occurrences(out.str(), "qav9j-sim:"), 1u) << out.str();

  const ProgramRun run = ReplayProgram("--trace t.jsonl");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, out.str());
  EXPECT_EQ(ReadAll(work / "t.jsonl"), ReadAll(work / "trace.jsonl"));
  // With the trace on standard output, the game's text and the match go to standard error.
  const ProgramRun traced = ReplayProgram("--trace -");
  EXPECT_EQ(traced.code, 0) << traced.err;
  EXPECT_EQ(traced.out, ReadAll(work / "trace.jsonl"));
  EXPECT_EQ(traced.err, out.str());
}

INSTANTIATE_TEST_SUITE_P(Games, ReplayRoundTrip, ::testing::ValuesIn(kGames),
                         [](const auto& info) { return info.param.name; });

// The index (from 0) of the recording's line of wait `k` (from 0).
size_t WaitLine(size_t k) { return k + 3; }

TEST_F(Replay, AKeyByteEditedFailsAtTheLastFrame) {
  const Recording rec = RecordGame(kGames[0]);
  size_t k = rec.waits.size() / 2;
  while (k < rec.waits.size() && rec.waits[k].keys.empty()) ++k;
  ASSERT_LT(k, rec.waits.size());
  // Q is held from then on: it does nothing in play, but the keyboard's state is the game's.
  EditField(WaitLine(k), 3, "10");
  ASSERT_EQ(LoadRecording(RecPath()).waits[k].keys[0], Make(Scan::Q));
  const SimResult r = ReplayInProcess();
  EXPECT_EQ(r.exitCode, kExitReplay);
  const std::string head =
      "qav9j-sim: replay: frame " + std::to_string(rec.frames - 1) + ", the last, ends in state ";
  const std::string tail = " here but " + DigestHex(rec.digest) + " in the recording\n";
  EXPECT_EQ(err.str().rfind(head, 0), 0u) << err.str();
  ASSERT_GT(err.str().size(), tail.size());
  EXPECT_EQ(err.str().substr(err.str().size() - tail.size()), tail) << err.str();
  EXPECT_EQ(err.str().size(), head.size() + 16 + tail.size()) << err.str();

  const ProgramRun run = ReplayProgram();
  EXPECT_EQ(run.code, kExitReplay);
  EXPECT_EQ(run.err, err.str());
}

TEST_F(Replay, ATickCountEditedFailsAtTheLastFrame) {
  const Recording rec = RecordGame(kGames[1]);
  // The wait before the last frame: that frame is played and shown one tick later.
  const size_t k = rec.waits.size() - 2;
  EditField(WaitLine(k), 2, std::to_string(rec.waits[k].ticks + 1));
  ASSERT_EQ(LoadRecording(RecPath()).waits[k].ticks, rec.waits[k].ticks + 1);
  const SimResult r = ReplayInProcess();
  EXPECT_EQ(r.exitCode, kExitReplay);
  EXPECT_NE(err.str().find("replay: frame " + std::to_string(rec.frames - 1) +
                           ", the last, ends in state "),
            std::string::npos)
      << err.str();
  EXPECT_NE(err.str().find(" but " + DigestHex(rec.digest) + " in the recording\n"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(Occurrences(err.str(), "\n"), 1u) << err.str();
}

TEST_F(Replay, AWaitOfAnotherLengthStopsTheGameThere) {
  const Recording rec = RecordGame(kGames[0]);
  const size_t k = 40;
  ASSERT_EQ(rec.waits[k].ms, 30u);
  EditField(WaitLine(k), 1, "31");
  SimOptions o;
  o.screenshotFile = work / "shot.png";
  const SimResult r = ReplayInProcess(o);
  EXPECT_EQ(r.exitCode, kExitReplay);
  EXPECT_EQ(r.framesRun, frameOfWait[k]);
  EXPECT_EQ(err.str(),
            "qav9j-sim: replay: wait 41 lasts 30 ms here but 31 ms in the recording (frame " +
                std::to_string(frameOfWait[k]) +
                ")\n"
                "qav9j-sim: the run stopped before its last frame was shown; no world dump or "
                "screenshot written\n");
  EXPECT_FALSE(fs::exists(work / "shot.png"));
}

TEST_F(Replay, RecordingThatRunsOutBeforeTheGameEnds) {
  const Recording rec = RecordGame(kGames[0]);
  std::vector<std::string> lines = ReadLines(RecPath());
  lines.erase(lines.end() - 2);  // the last frame's own wait, which brought Esc
  WriteLines(lines);
  const SimResult r = ReplayInProcess();
  EXPECT_EQ(r.exitCode, kExitReplay);
  const std::string last = std::to_string(rec.frames - 1);
  const std::string state = std::to_string(rec.frames) + " frames, the last (" + last +
                            ") in state " + DigestHex(rec.digest);
  EXPECT_EQ(err.str(), "qav9j-sim: replay: the recording's " +
                           std::to_string(rec.waits.size() - 1) + " waits ran out in frame " +
                           last + " before the game ended; here " + state + "; in the recording " +
                           state + "\n");
}

TEST_F(Replay, WaitsLeftOverAtTheEnd) {
  const Recording rec = RecordGame(kGames[0]);
  std::vector<std::string> lines = ReadLines(RecPath());
  lines.insert(lines.end() - 1, "w 30 0");
  WriteLines(lines);
  EXPECT_EQ(ReplayInProcess().exitCode, kExitReplay);
  EXPECT_EQ(err.str(), "qav9j-sim: replay: the game ended as recorded (" +
                           std::to_string(rec.frames) + " frames, the last (" +
                           std::to_string(rec.frames - 1) + ") in state " + DigestHex(rec.digest) +
                           ") but 1 of the recording's waits were left over\n");
}

TEST_F(Replay, AnotherFrameCountAtTheEnd) {
  const Recording rec = RecordGame(kGames[2]);
  EditField(WaitLine(rec.waits.size()), 1, std::to_string(rec.frames + 1));
  EXPECT_EQ(ReplayInProcess().exitCode, kExitReplay);
  const std::string d = DigestHex(rec.digest);
  const std::string n = std::to_string(rec.frames);
  EXPECT_EQ(err.str(), "qav9j-sim: replay: the game ended after " + n + " frames, the last (" +
                           std::to_string(rec.frames - 1) + ") in state " + d +
                           "; in the recording after " + std::to_string(rec.frames + 1) +
                           " frames, the last (" + n + ") in state " + d + "\n");
}

// The game's own failure keeps its code; the replay says where the game stopped.
TEST_F(Replay, GameFailureKeepsItsCode) {
  const Recording rec = RecordGame(kGames[0]);
  testdata::WritePalette(scratch.path(), 767);  // cut short
  EXPECT_EQ(ReplayInProcess().exitCode, 100);
  EXPECT_NE(err.str().find("Runtime error 100"), std::string::npos) << err.str();
  const std::string line =
      "qav9j-sim: replay: the game stopped with exit code 100 before its first "
      "frame was shown; in the recording it played " +
      std::to_string(rec.frames) + " frames, the last (" + std::to_string(rec.frames - 1) +
      ") in state " + DigestHex(rec.digest) + "\n";
  ASSERT_GE(err.str().size(), line.size());
  EXPECT_EQ(err.str().substr(err.str().size() - line.size()), line) << err.str();
}

TEST_F(Replay, DamagedRecordingIsABadInputWithItsLine) {
  RecordGame(kGames[0]);
  std::vector<std::string> lines = ReadLines(RecPath());
  lines.pop_back();  // cut short: no end line
  lines[10] = "w 30 1 4x";
  WriteLines(lines);
  const SimResult r = ReplayInProcess();
  EXPECT_EQ(r.exitCode, kExitKeyFile);
  EXPECT_EQ(err.str(),
            "qav9j-sim: " + RecPath() + ":11: key byte 1 \"4x\" is not two hex digits\n");
  EXPECT_EQ(out.str(), "");  // the game never started

  lines[10] = "w 30 1";
  WriteLines(lines);
  const ProgramRun run = ReplayProgram();
  EXPECT_EQ(run.code, kExitKeyFile);
  EXPECT_EQ(run.err, "qav9j-sim: " + RecPath() + ":" + std::to_string(lines.size() + 1) +
                         ": the file ends without its end line (cut short?)\n");
  EXPECT_EQ(run.out, "");
}

TEST_F(Replay, MissingRecording) {
  fs::remove(RecPath());
  EXPECT_EQ(ReplayInProcess().exitCode, kExitKeyFile);
  EXPECT_EQ(err.str(),
            "qav9j-sim: " + RecPath() + ": cannot open the recording: No such file or directory\n");
  fs::create_directory(RecPath());
  EXPECT_EQ(ReplayInProcess().exitCode, kExitKeyFile);
  EXPECT_EQ(err.str(), "qav9j-sim: " + RecPath() + ": cannot open the recording: Is a directory\n");
}

struct Refused {
  const char* name;
  std::vector<std::string> args;
  const char* mentions;
};
void PrintTo(const Refused& c, std::ostream* os) { *os << c.name; }

class ReplayOptions : public ::testing::TestWithParam<Refused> {};

TEST_P(ReplayOptions, RefusedTogether) {
  std::ostringstream out, err;
  EXPECT_EQ(SimMain(GetParam().args, out, err), kExitUsage);
  EXPECT_EQ(err.str().rfind(std::string("qav9j-sim: ") + GetParam().mentions, 0), 0u) << err.str();
  EXPECT_EQ(out.str(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReplayOptions,
    ::testing::Values(Refused{"Seed",
                              {"--replay", "r", "--seed", "-1"},
                              "--replay cannot be "
                              "combined with --seed"},
                      Refused{"Keys",
                              {"--keys", "k", "--replay", "r"},
                              "--replay cannot be "
                              "combined with --keys"},
                      Refused{"Frames",
                              {"--replay", "r", "--frames", "3"},
                              "--replay cannot be combined with --frames"},
                      Refused{"Record",
                              {"--replay", "r", "--record", "s"},
                              "--replay cannot be combined with --record"},
                      Refused{"VideoOfAnotherKind",
                              {"--replay", "r", "--video", "v.avi"},
                              "--video writes the kind its name ends in: .webm, .mp4 or .gif, "
                              "not \"v.avi\""},
                      Refused{"VideoWithoutARecording",
                              {"--seed", "-1", "--frames", "3", "--video", "v.webm"},
                              "--video makes a video of a recording: it needs --replay FILE"},
                      Refused{"VideoScaleZero",
                              {"--replay", "r", "--video", "v.gif", "--video-scale", "0"},
                              "--video-scale wants a whole number from 1 to 8, not \"0\""},
                      Refused{"VideoScaleNine",
                              {"--replay", "r", "--video", "v.gif", "--video-scale", "9"},
                              "--video-scale wants a whole number from 1 to 8, not \"9\""},
                      Refused{"VideoScaleAlone",
                              {"--replay", "r", "--video-scale", "2"},
                              "--video-scale shapes the video of --video, which is not given"},
                      Refused{"VideoSquareAlone",
                              {"--replay", "r", "--video-square"},
                              "--video-square shapes the video of --video, which is not given"},
                      // The page's copy of the runner is given no video writer.
                      Refused{"NoVideoWriter",
                              {"--replay", "r", "--video", "v.webm"},
                              "--video: this qav9j-sim makes no videos"},
                      Refused{"Empty", {"--replay", ""}, "--replay needs a non-empty value"},
                      Refused{"Twice", {"--replay", "a", "--replay", "b"}, "--replay given twice"}),
    [](const auto& info) { return info.param.name; });

TEST(ReplayOptionsParse, TheVideosShape) {
  const SimOptions plain = ParseOptions({"--replay", "r", "--video", "Game.WebM"});
  ASSERT_TRUE(plain.video);
  EXPECT_EQ(plain.video->path, "Game.WebM");
  EXPECT_EQ(plain.video->kind, VideoKind::kWebm);
  EXPECT_EQ(plain.video->scale, 3);
  EXPECT_FALSE(plain.video->square);
  const SimOptions shaped =
      ParseOptions({"--video-square", "--video", "g.GIF", "--video-scale", "1", "--replay", "r"});
  ASSERT_TRUE(shaped.video);
  EXPECT_EQ(shaped.video->kind, VideoKind::kGif);
  EXPECT_EQ(shaped.video->scale, 1);
  EXPECT_TRUE(shaped.video->square);
  EXPECT_EQ(ParseOptions({"--replay", "r", "--video", "a.mp4"}).video->kind, VideoKind::kMp4);
  EXPECT_FALSE(ParseOptions({"--replay", "r"}).video);
}

TEST(ReplayOptionsParse, WithTheOutputs) {
  SimOptions o = ParseOptions({"--data", "d", "--replay", "r.txt", "--trace", "-", "--screenshot",
                               "s.png", "--dump-world", "w"});
  EXPECT_EQ(o.replayFile, "r.txt");
  EXPECT_EQ(o.traceFile, "-");
  EXPECT_FALSE(o.seed.has_value());
  EXPECT_EQ(ParseOptions({}).replayFile, "");
}

// ---------------------------------------------------------------- version 2

// The game's own recorder writes version 2: its data digest and checkpoints, which a replay of
// the same game meets.
TEST_F(Replay, Version2PlaysBackExactlyAndMeetsItsCheckpoints) {
  const Recording rec = RecordGameNow(kGames[0]);
  EXPECT_EQ(rec.version, 2);
  EXPECT_EQ(rec.dataDigest, DataDigest());
  ASSERT_GT(rec.frames, kCheckpointFrames);
  ASSERT_EQ(rec.checkpoints.size(), (rec.frames - 1) / kCheckpointFrames);
  for (size_t k = 0; k < rec.checkpoints.size(); ++k)
    EXPECT_EQ(rec.checkpoints[k].frame, (k + 1) * kCheckpointFrames);
  const SimResult r = ReplayInProcess();
  EXPECT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(r.framesRun, rec.frames);
}

// A key byte changed before the first checkpoint: the replay stops there and names it.
TEST_F(Replay, AChangeIsFoundAtTheFirstCheckpointAfterIt) {
  const Recording rec = RecordGameNow(kGames[0]);
  std::vector<std::string> lines = ReadLines(RecPath());
  size_t edited = 0;
  for (size_t i = 0; i < lines.size() && lines[i].rfind("c ", 0) != 0; ++i) {
    if (lines[i].rfind("w ", 0) == 0 && std::count(lines[i].begin(), lines[i].end(), ' ') >= 3)
      edited = i;  // the last wait with keys before the first checkpoint
  }
  ASSERT_GT(edited, 0u);
  lines[edited].replace(lines[edited].rfind(' ') + 1, 2, "10");  // Q, held from then on
  WriteLines(lines);
  const SimResult r = ReplayInProcess();
  EXPECT_EQ(r.exitCode, kExitReplay);
  const std::string head =
      "qav9j-sim: replay: frame 100 differs from the recording's checkpoint "
      "1: state ";
  EXPECT_EQ(err.str().rfind(head, 0), 0u) << err.str();
  EXPECT_NE(err.str().find(" but " + DigestHex(rec.checkpoints[0].digest) + " in the recording\n"),
            std::string::npos)
      << err.str();
  EXPECT_EQ(r.framesRun, 100u);  // it went no further
}

// Other data files than those recorded over: refused before the game starts, naming the
// folder and both digests, and nothing is written. Even a palette of other colours counts: the
// digest cannot tell which files change the game.
TEST_F(Replay, OtherDataIsRefusedBeforeTheGameStarts) {
  const Recording rec = RecordGameNow(kGames[0]);
  std::ofstream(scratch / "qav.pal", std::ios::binary) << std::string(768, '\x07');
  SimOptions o;
  o.traceFile = work / "trace.jsonl";
  o.screenshotFile = work / "shot.png";
  const SimResult r = ReplayInProcess(o);
  EXPECT_EQ(r.exitCode, kExitRecording);
  EXPECT_EQ(err.str(), "qav9j-sim: " + RecPath() + ": the data files in \"" +
                           fs::canonical(scratch.path()).string() +
                           "\" differ from those the game was recorded over (data " +
                           DigestHex(DataDigest()) + " here, " + DigestHex(rec.dataDigest) +
                           " in the recording), so it would play another game: play it back "
                           "over the data folder it was recorded with (--data DIR)\n");
  EXPECT_EQ(out.str(), "");  // the game never started
  EXPECT_TRUE(fs::is_empty(work.path()));

  const ProgramRun run = ReplayProgram();
  EXPECT_EQ(run.code, kExitRecording);
  EXPECT_EQ(run.err, err.str());
}

// Version 1 kept no data digest: such a recording replays over any data, as it always did.
TEST_F(Replay, Version1ReplaysOverOtherData) {
  RecordGame(kGames[0]);
  std::ofstream(scratch / "qav.pal", std::ios::binary) << std::string(768, '\x07');
  EXPECT_EQ(ReplayInProcess().exitCode, 0) << err.str();
  EXPECT_EQ(err.str(), "");
}

// A game played over a landscape file of its own holds it, and replays over it anywhere.
TEST_F(Replay, AnEmbeddedLandscapeIsPlayedOver) {
  const std::string mine = scratch / "mine.ln2";
  testdata::WriteLandscape(mine, std::vector<testdata::LandColumn>(WORLDWIDTH, {170, 160}));
  const Recording rec = RecordGameNow(kGames[0], mine);
  ASSERT_TRUE(rec.landscape);
  EXPECT_EQ(*rec.landscape, ReadAll(mine));
  fs::remove(mine);
  const SimResult r = ReplayInProcess();
  EXPECT_EQ(r.exitCode, 0) << err.str();
  EXPECT_EQ(err.str(), "");
  // Over the folder's own landscape the same waits play another game.
  std::vector<std::string> lines = ReadLines(RecPath());
  const auto land = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("land ", 0) == 0; });
  ASSERT_NE(land, lines.end());
  lines.erase(land, std::find_if(land + 1, lines.end(),
                                 [](const std::string& l) { return l.rfind("l ", 0) != 0; }));
  WriteLines(lines);
  EXPECT_EQ(ReplayInProcess().exitCode, kExitRecording);
  EXPECT_NE(err.str().find(" differ from those the game was recorded over"), std::string::npos)
      << err.str();
}

}  // namespace
}  // namespace qav::sim

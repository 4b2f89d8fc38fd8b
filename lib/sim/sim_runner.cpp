#include "sim_runner.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "capture.h"
#include "data_folder.h"
#include "digest.h"
#include "output_file.h"
#include "png_writer.h"
#include "replay.h"
#include "runerror.h"
#include "scancodes.h"
#include "trace.h"

namespace qav::sim {

namespace fs = std::filesystem;

namespace {
constexpr uint8_t kEscByte = Make(Scan::Esc);
}  // namespace

void VideoFeed::SendSound() {
  const std::vector<HeadlessPlatform::Tone>& tones = plat_.Tones();
  for (; tonesSent_ < tones.size(); ++tonesSent_)
    sink_.Sound(tones[tonesSent_].atMs, tones[tonesSent_].hz);
}

void VideoFeed::FrameShown(Game& g, uint32_t frame) {
  try {
    SendSound();
    sink_.Picture(g.plat.ScreenMemory(), g.plat.Palette(), plat_.VirtualMs());
  } catch (const VideoError& e) {
    failure_ = e.what();
    throw ProgramExit(kExitOutput);
  }
  if (!progress_ || frames_ == 0) return;
  const uint64_t shown = std::min<uint64_t>(frame + 1, frames_);
  const int percent = static_cast<int>(shown * 100 / frames_);
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  *progress_ << "\rqav9j-sim: video: frame " << shown << " of " << frames_ << " (" << percent
             << "%)" << std::flush;
}

void VideoFeed::Finish() {
  SendSound();
  sink_.Finish(plat_.VirtualMs());
}

void VideoFeed::EndProgress() {
  if (progress_ && shownPercent_ >= 0) *progress_ << "\n" << std::flush;
  shownPercent_ = -1;
}

namespace {

// Puts the current folder back when the run is over.
class CwdGuard {
 public:
  CwdGuard() : saved_(fs::current_path()) {}
  ~CwdGuard() {
    std::error_code ec;
    fs::current_path(saved_, ec);
  }

 private:
  fs::path saved_;
};

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  return fs::absolute(fs::path(path)).string();
}

}  // namespace

SimResult RunSim(const SimOptions& options, std::ostream& out, std::ostream& err,
                 const SimHost& host) {
  SimResult result;
  auto fail = [&](int code, const std::string& message) {
    err << "qav9j-sim: " << message << "\n";
    result.exitCode = code;
    return result;
  };

  if (options.video && !host.openVideo)
    return fail(kExitUsage, "--video: this qav9j-sim makes no videos");
  const bool replay = !options.replayFile.empty();
  Recording recording;
  if (replay) {
    try {
      recording = LoadRecording(options.replayFile);
    } catch (const RecordingError& e) {
      return fail(kExitRecording, e.what());
    }
  }
  std::vector<KeyEvent> events;
  if (!options.keysFile.empty()) {
    try {
      events = LoadKeyFile(options.keysFile);
    } catch (const KeyFileError& e) {
      return fail(kExitKeyFile, e.what());
    }
  }
  bool hasEsc = false;
  for (const KeyEvent& e : events) hasEsc |= e.byte == kEscByte;
  if (!replay && !options.frames && !hasEsc) {
    return fail(kExitUsage,
                "the run would never end: give --frames N or an Esc (byte 1) in the key file");
  }
  const bool record = !options.recordFile.empty();
  if (record) {
    // A recording keeps only what the waits delivered, and a wait holds so many bytes.
    if (!events.empty() && events.front().frame == 0) {
      return fail(kExitUsage, "--record: " + options.keysFile +
                                  " sends bytes in frame 0, which no wait comes before, so no "
                                  "recording can keep them: send them in frame 1 or later");
    }
    for (size_t i = 0, j = 0; i < events.size(); i = j) {
      while (j < events.size() && events[j].frame == events[i].frame) ++j;
      if (j - i > kMaxKeysPerWait) {
        return fail(kExitKeyFile, options.keysFile + ": frame " + std::to_string(events[i].frame) +
                                      " sends " + std::to_string(j - i) +
                                      " bytes, more than a recording keeps in one wait (" +
                                      std::to_string(kMaxKeysPerWait) + ")");
      }
    }
  }

  // Output paths, and --land's file, are named from the folder the runner was started in; a
  // world's name is a file of the data folder.
  std::optional<qavlib::LandChoice> land;
  std::string landPath;
  if (!options.land.empty()) {
    land = qavlib::ChooseLand(options.land);
    landPath = land->inDataFolder ? land->name : Absolute(land->name);
  }
  const std::string dumpPath = Absolute(options.dumpFile);
  const std::string shotPath = Absolute(options.screenshotFile);
  // "-" is standard output, which the trace then has to itself.
  const bool traceToOut = options.traceFile == "-";
  const std::string traceName =
      traceToOut ? "the trace to standard output" : "the trace file \"" + options.traceFile + "\"";
  // A trace file is written as the run goes under a name of its own, and takes its name whole
  // when the run is over.
  std::unique_ptr<qavlib::OutputFileStream> traceFile;
  std::ostream* trace = traceToOut ? &out : nullptr;
  if (!traceToOut && !options.traceFile.empty()) {
    try {
      traceFile = std::make_unique<qavlib::OutputFileStream>(options.traceFile);
    } catch (const qavlib::WriteError& e) {
      return fail(kExitOutput, "cannot create " + traceName + ": " + e.Reason());
    }
    trace = traceFile.get();
  }

  // The recording is begun now, so that a name it cannot have is refused before the game starts,
  // and takes its name only when the game has ended.
  std::unique_ptr<qavlib::OutputFile> recordFile;
  if (record) {
    try {
      recordFile = std::make_unique<qavlib::OutputFile>(options.recordFile);
    } catch (const qavlib::WriteError& e) {
      return fail(kExitOutput,
                  "cannot create the recording \"" + options.recordFile + "\": " + e.Reason());
    }
  }

  // The video is begun now too, and given its name only when the replay has ended as recorded.
  std::unique_ptr<VideoSink> video;
  if (options.video) {
    try {
      video = host.openVideo(*options.video);
    } catch (const VideoError& e) {
      return fail(kExitOutput, e.what());
    }
  }

  CwdGuard cwd;
  if (!options.dataDir.empty() && ::chdir(options.dataDir.c_str()) != 0) {
    return fail(kExitNoData, "cannot enter the data folder \"" + options.dataDir +
                                 "\": " + std::strerror(errno));
  }

  // Over other data the recorded waits would play another game: refused before it starts. A
  // recording played over a landscape of its own holds it: the game loads it from a file of its
  // own for the run.
  std::unique_ptr<TempLandscape> embedded;
  if (replay) {
    const std::string data = DataVerdict(recording);
    if (!data.empty()) return fail(kExitRecording, options.replayFile + ": " + data);
    if (recording.landscape) {
      try {
        embedded = std::make_unique<TempLandscape>(*recording.landscape);
      } catch (const std::exception& e) {
        return fail(kExitOutput,
                    std::string("cannot write the recording's landscape: ") + e.what());
      }
    }
  }

  std::ostream& console = traceToOut ? err : out;
  std::unique_ptr<SimPlatform> plat;
  std::unique_ptr<SimObserver> observer;
  if (replay) {
    auto replayPlat = std::make_unique<ReplayPlatform>(recording, console, err);
    auto replayObserver = std::make_unique<ReplayObserver>(*replayPlat, recording);
    replayPlat->SetObserver(replayObserver.get());
    observer = std::move(replayObserver);
    plat = std::move(replayPlat);
  } else {
    plat = std::make_unique<SimPlatform>(console, err);
    if (options.seed) plat->SetArgs({*options.seed});
    observer = std::make_unique<SimObserver>(*plat, std::move(events), options.frames);
  }
  std::unique_ptr<TraceWriter> traceWriter;
  if (trace) {
    traceWriter = std::make_unique<TraceWriter>(*trace, traceToOut);
    observer->Also(traceWriter.get());
  }
  // The game's own recorder, as the desktop's: it sees the time read and every wait delivered.
  // Over --land's file it holds that file, so that it replays anywhere.
  std::unique_ptr<GameRecorder> recorder;
  if (record) {
    std::optional<std::string> landBytes;
    if (land) landBytes = DataFileBytes(landPath);
    if (landBytes && landBytes->size() > kMaxEmbeddedLandscape) {
      return fail(kExitOutput, "--record: the landscape " + land->name + " is " +
                                   std::to_string(landBytes->size()) + " bytes, more than the " +
                                   std::to_string(kMaxEmbeddedLandscape) + " a recording holds");
    }
    recorder =
        std::make_unique<GameRecorder>(plat->Args(), options.day, DataDigest(landBytes), landBytes);
    plat->SetObserver(recorder.get());
    observer->Also(recorder.get());
    observer->SendKeysThroughWaits();
  }
  std::unique_ptr<VideoFeed> feed;
  if (video) {
    feed = std::make_unique<VideoFeed>(*plat, *video, recording.frames,
                                       host.showProgress ? &err : nullptr);
    observer->Also(feed.get());
  }
  plat->QueueInput("");  // Enter at the start-up prompt
  auto game = std::make_unique<Game>(*plat);
  game->observer = observer.get();
  if (land) {
    game->landscapeFile = landPath;
    game->landscapeName = land->name;
  }
  game->daylight = replay ? recording.daylight : options.day;
  if (embedded) game->landscapeFile = embedded->Path();

  result.exitCode = RunGame(*game);
  if (feed) feed->EndProgress();
  if (feed && !feed->Failure().empty()) {
    err << "qav9j-sim: " << feed->Failure() << "\n";
    return result;
  }
  if (traceWriter && !traceWriter->DigestFailure().empty()) {
    err << "qav9j-sim: the trace's digests could not be made: " << traceWriter->DigestFailure()
        << "\n";
    return result;
  }
  result.framesRun = game->FrameCount;
  result.captured = observer->Captured();
  result.world = observer->World();
  result.screen = observer->Screen();
  result.palette = observer->Palette();
  bool replayMatched = false;
  if (replay) {
    const std::string verdict = ReplayVerdict(recording, static_cast<const ReplayPlatform&>(*plat),
                                              static_cast<const ReplayObserver&>(*observer), *game,
                                              result.framesRun, result.exitCode);
    if (!verdict.empty()) {
      err << "qav9j-sim: " << verdict << "\n";
      // The game's own failures keep their codes.
      if (result.exitCode == 0) result.exitCode = kExitReplay;
    } else {
      // Said where the game's text goes: never inside a trace on standard output.
      console << "qav9j-sim: " << ReplayMatch(recording) << "\n" << std::flush;
    }
    replayMatched = verdict.empty();
  }

  auto outputFailed = [&](const std::string& message) {
    err << "qav9j-sim: " << message << "\n";
    if (result.exitCode == 0) result.exitCode = kExitOutput;
  };
  if (feed && replayMatched) {
    try {
      feed->Finish();
    } catch (const VideoError& e) {
      outputFailed(e.what());
    }
  } else if (feed) {
    err << "qav9j-sim: no video written to \"" << options.video->path
        << "\": the replay did not end as recorded\n";
  }
  if (recorder) {
    // Kept when the game ended by itself or by a run-time error; a stop of the runner's own
    // (its trace's digests) is no end of the game.
    std::string text, why;
    const bool gameEnd = result.exitCode == 0 || IsRunErrorCode(result.exitCode);
    if (gameEnd && recorder->Finish(*game, result.exitCode, text, why)) {
      try {
        recordFile->Write(text.data(), text.size());
        recordFile->Commit();
      } catch (const qavlib::WriteError& e) {
        outputFailed("cannot write the recording \"" + options.recordFile + "\": " + e.Reason());
      }
    } else {
      if (why.empty()) why = "the run stopped with exit code " + std::to_string(result.exitCode);
      outputFailed("no recording written to \"" + options.recordFile + "\": " + why);
    }
  }
  if (traceFile) {
    try {
      traceFile->Commit();
    } catch (const qavlib::WriteError& e) {
      outputFailed("cannot write " + traceName + ": " + e.Reason());
    }
  } else if (trace) {
    errno = 0;
    out.flush();
    const int reason = traceWriter->TraceErrno() != 0 ? traceWriter->TraceErrno() : errno;
    if (!*trace) outputFailed("cannot write " + traceName + ": " + SystemReason(reason));
  }
  if ((!dumpPath.empty() || !shotPath.empty()) && !result.captured) {
    err << "qav9j-sim: the run stopped before its last frame was shown; no world dump or "
           "screenshot written\n";
    return result;
  }
  std::string error;
  if (!dumpPath.empty() && !WriteBytes(dumpPath, result.world, error)) outputFailed(error);
  if (!shotPath.empty() && !WritePng(shotPath, ScreenToRgb(result.screen.data(), result.palette),
                                     kShotWidth, kShotHeight, error)) {
    outputFailed(error);
  }
  return result;
}

int SimMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const SimHost& host) {
  SimOptions options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    err << "qav9j-sim: " << e.what() << "\nTry 'qav9j-sim --help' for more information.\n";
    return kExitUsage;
  }
  if (options.help) {
    out << UsageText();
    return 0;
  }
  return RunSim(options, out, err, host).exitCode;
}

}  // namespace qav::sim

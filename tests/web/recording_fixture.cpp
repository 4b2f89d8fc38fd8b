// The recordings the page's viewer tests watch, made as the desktop makes them: a game played on
// the headless platform with its ticks and keys delivered inside the waits, recorded by the
// game's own recorder over the data folder DATA_DIR (the build's, which the page holds too).
// The aircraft takes off, then fires and bombs for about 20 seconds.
//
//   web_recording_fixture DATA_DIR OUT_DIR
//
// writes into OUT_DIR:
//   desktop.qrec    the recording
//   frames.txt      one line per frame as it was played: "FRAME MS SHA256", the recorded time
//                   at which it appeared and the SHA-256 of its picture as RGB, row by row
//   changed.qrec    the recording with one key byte changed (D for a fire or bomb key, after the
//                   first checkpoint): the game no longer plays as recorded
//   otherdata.qrec  the recording with the digest of other data files
//   damaged.qrec    the recording with a wait line that cannot be read
// Exit code 0, or 1 with the reason on standard error.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "digest.h"
#include "recording.h"
#include "recording_platform.h"
#include "screen_rgb.h"

namespace {

using namespace qav;
using qav::sim::RecordedGame;

// Each frame's picture as it was shown, and when.
class FrameLog : public FrameObserver {
 public:
  explicit FrameLog(std::ostream& out) : out_(out) {}
  void FrameStart(Game&, uint32_t) override {}
  void FrameShown(Game& g, uint32_t frame) override {
    const auto& plat = static_cast<const sim::RecordingPlatform&>(g.plat);
    const std::vector<uint8_t> rgb = ScreenToRgb(plat.ScreenMemory(), plat.Palette());
    out_ << frame << ' ' << plat.msInPlay << ' ' << sim::Sha256Hex(rgb.data(), rgb.size()) << '\n';
  }

 private:
  std::ostream& out_;
};

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) std::cerr << "web_recording_fixture: cannot write " << path << "\n";
  return static_cast<bool>(out);
}

std::string Text(const Recording& r) {
  std::ostringstream out;
  WriteRecording(out, r);
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: web_recording_fixture DATA_DIR OUT_DIR\n";
    return 64;
  }
  const std::string out = argv[2];
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  // Up held from the first wait, a moment of Left to lift the nose, then the gun and the bomb
  // in a seeded script; Esc after about 21 seconds.
  const RecordedGame game = {"Desktop",
                             {"-1"},
                             {10, 20, 30, 40},
                             7,
                             &sim::kWeaponBytes,
                             {{1, kExtendedPrefix},
                              {1, Make(Scan::Up)},
                              {3, kExtendedPrefix},
                              {3, Make(Scan::Left)},
                              {9, kExtendedPrefix},
                              {9, Break(Scan::Left)},
                              {30, kExtendedPrefix},
                              {30, Break(Scan::Up)}},
                             700,
                             false,
                             false};
  std::ostringstream frames;
  FrameLog log(frames);
  const sim::RecordedPlay played = sim::PlayRecorded(game, "", std::nullopt, &log);
  if (played.exitCode != 0 || !played.kept) {
    std::cerr << "web_recording_fixture: the game did not play (exit code " << played.exitCode
              << "): " << played.why << played.errors << "\n";
    return 1;
  }
  std::istringstream in(played.text);
  Recording r = ParseRecording(in, "desktop.qrec");

  Recording changed = r;
  bool done = false;
  for (size_t i = 150; i < changed.waits.size() && !done; ++i) {
    if (changed.waits[i].keys.empty()) continue;
    changed.waits[i].keys[0] = Make(Scan::D);
    done = true;
  }
  Recording other = r;
  other.dataDigest ^= 1;
  std::string damaged = played.text;
  const size_t wait = damaged.find("\nw ");
  damaged.insert(wait + 1, "w 30 one\n");

  const bool ok =
      done && Write(out + "/desktop.qrec", played.text) &&
      Write(out + "/frames.txt", frames.str()) && Write(out + "/changed.qrec", Text(changed)) &&
      Write(out + "/otherdata.qrec", Text(other)) && Write(out + "/damaged.qrec", damaged);
  if (!done) std::cerr << "web_recording_fixture: no key byte to change after wait 150\n";
  return ok ? 0 : 1;
}

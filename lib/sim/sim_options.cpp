/*
 * Turns the runner's argument strings into one SimOptions, or throws UsageError with a message for
 * the person who typed them. ParseOptions walks the arguments once, handing frame counts, file
 * names and scales to small checkers, and judges combinations only after the walk, so the order of
 * options on the command line does not matter. It opens no files: paths are stored as typed, and
 * RunSim resolves and opens them. SimMain catches the error and returns kExitUsage, or prints
 * UsageText when the help flag comes back set.
 */
#include "sim_options.h"

#include <cctype>
#include <cstdlib>

#include "main.h"

namespace qav::sim {

namespace {

// Gives 1 to 4294967295 or throws. Leading zeros count towards the length limit, so "0000000005"
// is 5 while the same number with one more zero is refused.
uint32_t ParseFrameCount(const std::string& text) {
  // These tests must come before the conversion: strtoull would skip leading spaces, accept a
  // minus sign by wrapping the value, and stop quietly at the first letter. Ten characters is the
  // length of 4294967295, and ten digits can never overflow the 64-bit result.
  if (text.empty() || text.size() > 10 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    throw UsageError("--frames wants a whole number of frames, not \"" + text + "\"");
  }
  unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
  if (n == 0) throw UsageError("--frames must be at least 1 (the game always runs one frame)");
  // Ten digits reach 9999999999, beyond 32 bits. Without this test the cast would keep the low 32
  // bits only, and 4294967296 would become 0.
  if (n > 0xFFFFFFFFull) throw UsageError("--frames " + text + " is too large");
  return static_cast<uint32_t>(n);
}

// Whether `name` ends in `extension`, in any case.
bool HasExtension(const std::string& name, const std::string& extension) {
  // Sizes are unsigned, so for a shorter name the subtraction below would wrap to a huge position
  // and substr would throw std::out_of_range.
  if (name.size() < extension.size()) return false;
  std::string end = name.substr(name.size() - extension.size());
  // tolower is undefined for negative values other than EOF, which a byte of a non-ASCII name can
  // be where char is signed; hence the cast. Only the name's end is lowered, so callers must pass
  // the extension in lower case.
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == extension;
}

// The screenshot is always a PNG; a name that says otherwise is a slip.
std::string PngFileName(const std::string& name) {
  // A check only: the name goes back with its case untouched, so "Shot.PNG" is accepted and stays
  // "Shot.PNG".
  if (!HasExtension(name, ".png")) {
    throw UsageError("--screenshot writes a PNG: its file name must end in .png, not \"" + name +
                     "\"");
  }
  return name;
}

// The video's kind is its name's.
VideoKind VideoKindOf(const std::string& name) {
  // Only the last extension counts: "a.mp4.gif" is a GIF.
  if (HasExtension(name, ".webm")) return VideoKind::kWebm;
  if (HasExtension(name, ".mp4")) return VideoKind::kMp4;
  if (HasExtension(name, ".gif")) return VideoKind::kGif;
  throw UsageError("--video writes the kind its name ends in: .webm, .mp4 or .gif, not \"" + name +
                   "\"");
}

int ParseVideoScale(const std::string& text) {
  // Exactly one character is allowed, which lets the return below work by subtracting '0' ('8'
  // gives 8). "08" and "+3" are refused for their length.
  if (text.size() != 1 || text[0] < '1' || text[0] > '8')
    throw UsageError("--video-scale wants a whole number from 1 to 8, not \"" + text + "\"");
  return text[0] - '0';
}

}  // namespace

// Help does not end the parse: the remaining arguments and the combinations are still checked, so
// "--help --frames 0" throws instead of returning with help set.
SimOptions ParseOptions(const std::vector<std::string>& args) {
  // The options that take a value. A name's position here is its case number in the switch below,
  // and position 1 is also the test for an empty seed, so the table, the switch and that test must
  // change together. A name appended without a case of its own would fall into the default and
  // overwrite the land.
  static const char* const names[] = {"--data",   "--seed",       "--frames",      "--keys",
                                      "--trace",  "--dump-world", "--screenshot",  "--replay",
                                      "--record", "--video",      "--video-scale", "--land"};
  constexpr int kNames = sizeof names / sizeof names[0];
  SimOptions o;
  bool seen[kNames] = {};
  bool square = false;
  // Kept optional until the end so that an explicit "--video-scale 3" without --video can still be
  // told from no scale at all.
  std::optional<int> scale;
  // Held back because --replay, --video-scale and --video-square may all follow --video.
  std::string video;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The options without a value are handled before the table lookup and skip the "given twice"
    // test, so repeating one changes nothing.
    if (a == "--help" || a == "-h") {
      o.help = true;
      continue;
    }
    if (a == "--day") {
      o.day = true;
      continue;
    }
    if (a == "--video-square") {
      square = true;
      continue;
    }
    int which = -1;
    // Whole strings are compared, so "--seed=5" matches nothing and is reported as an unknown
    // option.
    for (int k = 0; k < kNames; ++k)
      if (a == names[k]) which = k;
    if (which < 0) {
      // A lone "-" is not taken for an option; it gets the "unexpected argument" message.
      if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + a);
      throw UsageError("unexpected argument \"" + a + "\" (the seed goes after --seed)");
    }
    if (seen[which]) throw UsageError(a + " given twice");
    seen[which] = true;
    // The value is taken as it stands, so "--seed -1" works.
    if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
    // Stepping i here keeps the loop from reading the value as an option. The value is not
    // compared with the option names either: "--seed --day" sets the seed to "--day" and leaves
    // the day look off.
    const std::string& v = args[++i];
    // An empty string in SimOptions means the option was not given, so an empty file name would be
    // silently ignored. The seed is an optional, where an empty text still differs from none.
    if (which != 1 && v.empty()) throw UsageError(a + " needs a non-empty value");
    switch (which) {
      case 0: o.dataDir = v; break;
      case 1: o.seed = v; break;
      case 2: o.frames = ParseFrameCount(v); break;
      case 3: o.keysFile = v; break;
      case 4: o.traceFile = v; break;
      case 5: o.dumpFile = v; break;
      case 6: o.screenshotFile = PngFileName(v); break;
      case 7: o.replayFile = v; break;
      case 8: o.recordFile = v; break;
      case 9: video = v; break;
      case 10: scale = ParseVideoScale(v); break;
      default: o.land = v; break;
    }
  }
  // Since empty values were refused above, a non-empty name means exactly that --video was given.
  if (!video.empty()) {
    if (o.replayFile.empty())
      throw UsageError("--video makes a video of a recording: it needs --replay FILE");
    // The kind is checked only here, after the --replay test, so a command line wrong in both ways
    // hears about --replay first. "--video a.gif --video-square" gives a GIF at scale 3 with
    // square pixels.
    o.video = VideoRequest{video, VideoKindOf(video), scale.value_or(3), square};
  } else if (scale || square) {
    // With both options given, only --video-scale is named.
    throw UsageError(std::string(scale ? "--video-scale" : "--video-square") +
                     " shapes the video of --video, which is not given");
  }
  // On a replay RunSim takes these from the recording and would pass over a seed, a frame limit or
  // the day flag without a word, so each is refused here. The first conflict in this order is the
  // one reported. The data folder, trace, world dump, screenshot and video remain allowed.
  if (!o.replayFile.empty()) {
    // The recording holds the game's arguments, its keys and where it ends.
    if (o.seed)
      throw UsageError(
          "--replay cannot be combined with --seed (the recording holds "
          "the game's arguments)");
    if (!o.keysFile.empty())
      throw UsageError(
          "--replay cannot be combined with --keys (the "
          "recording holds the keys)");
    if (o.frames)
      throw UsageError(
          "--replay cannot be combined with --frames (the recording "
          "says where the game ends)");
    if (o.day)
      throw UsageError("--replay cannot be combined with --day (the recording says the look)");
    if (!o.recordFile.empty())
      throw UsageError("--replay cannot be combined with --record (it is a recording already)");
    if (!o.land.empty())
      throw UsageError("--replay cannot be combined with --land (the recording holds its world)");
  }
  // Whether the run can end is not judged here: without --frames that depends on an Esc in the key
  // file, which RunSim looks for once it has loaded the file.
  return o;
}

std::string UsageText() {
  std::string worlds;
  // The separator goes before every name but the first, so two names A and B give "A, B".
  for (const char* w : kWorlds) worlds += (worlds.empty() ? "" : ", ") + std::string(w);
  // The text repeats facts the parser holds: the scale's range and its default of 3, the accepted
  // extensions, and what --replay excludes. A change there needs the same change here.
  return "Usage: qav9j-sim [--data DIR] [--seed TEXT] [--frames N] [--keys FILE] [--trace FILE]\n"
         "                 [--dump-world FILE] [--screenshot FILE.png] [--day] [--record FILE]\n"
         "                 [--land FILE|NAME]\n"
         "       qav9j-sim [--data DIR] --replay FILE [--trace FILE] [--dump-world FILE]\n"
         "                 [--screenshot FILE.png] [--video FILE [--video-scale N]\n"
         "                 [--video-square]]\n"
         "Runs the game without a window on a virtual clock (30 ms per frame).\n"
         "  --data DIR          folder with the data files (default: the current folder)\n"
         "  --land FILE         play over the landscape file FILE (named from the folder the\n"
         "                      runner was started in) instead of the data folder's nqav2.ln2;\n"
         "                      a NAME with no \"/\" that does not end in .ln2 is the data\n"
         "                      folder's world NAME.ln2 (" +
         worlds +
         "); with\n"
         "                      --record the recording holds the file\n"
         "  --seed TEXT         the game's command-line argument (\"-1\" gives seed 1234);\n"
         "                      without it the seed comes from the time of day\n"
         "  --frames N          stop after N frames (frames count from 0)\n"
         "  --keys FILE         lines \"FRAME BYTE\": scan-code bytes sent just before that\n"
         "                      frame's keys are processed; BYTE decimal or 0x hex; '#' comments;\n"
         "                      frames never go backwards; one frame's bytes go in file order\n"
         "  --trace FILE        one JSON line of game state per frame; with FILE \"-\" the trace\n"
         "                      goes to standard output and the game's own text to standard error\n"
         "  --dump-world FILE   the 200 world rows of 2599 bytes after the last frame\n"
         "  --screenshot FILE   the screen after the last frame as a 320x200 PNG; the name\n"
         "                      must end in .png\n"
         "  --day               the day look: the world by day under a day sky (colours 78\n"
         "                      to 98 of the palette replaced in memory)\n"
         "  --record FILE       keeps the run as a recording (the format below) for --replay:\n"
         "                      the key file's bytes then come in the waits, each frame's\n"
         "                      in the wait before it (so none in frame 0), and an Esc or the\n"
         "                      last of --frames ends the game after that frame's own wait\n"
         "  --replay FILE       plays back a recorded game: its arguments, its time of day, and\n"
         "                      every wait with the timer ticks and key bytes delivered in it;\n"
         "                      checks each checkpoint, then the frames played and the state\n"
         "                      digest at the end (or the run-time error that ended it).\n"
         "                      A replay that ends as recorded says so in a line with its\n"
         "                      frames, where the game's text goes (standard output, or\n"
         "                      standard error with --trace -). Not with --seed, --keys,\n"
         "                      --frames, --day or --record\n"
         "  --video FILE        with --replay, the game as a video: every picture for the time\n"
         "                      it was shown (the recorded waits), with the speaker's tone as\n"
         "                      the desktop plays it; FILE.webm (VP9, Opus), FILE.mp4 (H.264,\n"
         "                      AAC) or FILE.gif (the game's 256 colours, lossless, no sound);\n"
         "                      written whole when the replay ends as recorded, else nothing.\n"
         "                      On a terminal a progress line shows on standard error\n"
         "  --video-scale N     the video's picture is N x 320x240 (1 to 8, default 3), the rows\n"
         "                      spread as the desktop's whole scaling spreads them, never blended\n"
         "  --video-square      N x 320x200 instead, with square pixels\n"
         "  -h, --help          show this text and end\n"
         "Without --frames the keys must contain Esc (byte 1), or the run would never end.\n"
         "A recording is text, one item a line (game/recording.h has the whole format):\n"
         "  QAV9J recording 2                 the format and its version (1 is read too)\n"
         "  args \"-1\" \"a \\\"b\\\"\"              the game's arguments, quoted: \\\" \\\\ "
         "\\xHH\n"
         "  time 12 34 56 78                  the time of day the game read\n"
         "  look day                          only when the game was played by day\n"
         "  data 5e1f00aa3c2b9d17             digest of the data files played over (2)\n"
         "  land 20808                        a landscape file of its own, played over in\n"
         "  l 9393000000000000...             place of nqav2.ln2: its size, then its bytes\n"
         "                                    in hex, 64 a line (2, only when it has one)\n"
         "  w 30 1 48 c8                      a wait: milliseconds, ticks, key bytes in hex\n"
         "  c 100 0d5e6f7a8b9c1d2e            a checkpoint: the state digest when that frame\n"
         "                                    was shown, every 100 frames (2)\n"
         "  end 218 0123456789abcdef          frames played, the last one's state digest; or\n"
         "  fail 201 40 0123456789abcdef      the run-time error that stopped the game, the\n"
         "                                    frames shown before it, the state it left (2); or\n"
         "  cut 60 0123456789abcdef           the machine failed the game after these frames (2)\n"
         "A version-2 recording is refused, before the game starts, over other data files than\n"
         "those it was recorded over (its \"data\" digest): they would play another game.\n"
         "Exit code: the game's (a replayed run-time error gives its own number); 64 bad\n"
         "command line, 65 a key file or recording that cannot be read, or a recording\n"
         "refused over these data files, 66 data folder not found, 69 the trace's digests\n"
         "could not be made, 70 the replay differs from its recording, 74 an output file\n"
         "could not be written.\n";
}

}  // namespace qav::sim

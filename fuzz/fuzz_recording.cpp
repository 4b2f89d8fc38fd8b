// The recording reader on any bytes as a recording file: one it takes, written again by
// RecordingWriter, reads back to the same recording, and that text is the writer's own form
// (written once more it stays byte for byte the same). One it refuses is a RecordingError that
// names the file, and the line when there is one.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

#include "fuzz_support.h"
#include "recording.h"

using namespace qav;

namespace {

// The first field in which two recordings differ, in words; empty when they are the same.
// A field added to Recording belongs here too.
std::string FirstDifference(const Recording& a, const Recording& b) {
  if (a.version != b.version) return "the version";
  if (a.args != b.args) return "the arguments";
  if (a.time.hours != b.time.hours || a.time.minutes != b.time.minutes ||
      a.time.seconds != b.time.seconds || a.time.hundredths != b.time.hundredths)
    return "the time of day";
  if (a.daylight != b.daylight) return "the look";
  if (a.dataDigest != b.dataDigest) return "the data's digest";
  if (a.landscape != b.landscape) return "the landscape";
  if (a.waits.size() != b.waits.size()) {
    return std::to_string(a.waits.size()) + " waits against " + std::to_string(b.waits.size());
  }
  for (size_t i = 0; i < a.waits.size(); ++i) {
    if (!(a.waits[i] == b.waits[i])) return "wait " + std::to_string(i + 1);
  }
  if (a.checkpoints != b.checkpoints) return "the checkpoints";
  if (a.frames != b.frames) return "the frames";
  if (a.digest != b.digest) return "the digest";
  if (a.error != b.error) return "the error";
  if (a.cut != b.cut) return "the end (cut or not)";
  return "";
}

std::string Written(const Recording& r) {
  std::ostringstream out;
  try {
    WriteRecording(out, r);
  } catch (const std::logic_error& e) {
    fuzz::Finding(std::string("a recording read from the file cannot be written: ") + e.what());
  }
  return out.str();
}

Recording ReadBack(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  try {
    return ParseRecording(in, name);
  } catch (const RecordingError& e) {
    fuzz::Finding(std::string("the writer's text of a recording is refused: ") + e.what() + "\n" +
                  text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = fuzz::WriteInput("play.rec", data, size);
  const int freeFd = fuzz::LowestFreeDescriptor();

  Recording r;
  bool loaded = false;
  try {
    r = LoadRecording(file);
    loaded = true;
  } catch (const RecordingError& e) {
    const std::string what = e.what();
    const std::string start =
        e.line() > 0 ? file + ":" + std::to_string(e.line()) + ": " : file + ": ";
    if (e.line() < 0 || what.compare(0, start.size(), start) != 0 || what.size() == start.size())
      fuzz::Finding("a refusal of line " + std::to_string(e.line()) + " says \"" + what + "\"");
  }
  if (fuzz::LowestFreeDescriptor() != freeFd) fuzz::Finding("the recording was left open");
  if (!loaded) return 0;

  if (r.frames == 0) fuzz::Finding("a recording of 0 frames was taken");
  for (const RecordedWait& w : r.waits) {
    if (w.keys.size() > kMaxKeysPerWait) fuzz::Finding("a wait of more than 255 keys was taken");
  }
  const std::string text = Written(r);
  const Recording again = ReadBack(text, "written");
  const std::string difference = FirstDifference(r, again);
  if (!difference.empty()) fuzz::Finding("written and read again, " + difference + " changed");
  if (Written(again) != text) fuzz::Finding("the writer's text changes when written again");
  return 0;
}

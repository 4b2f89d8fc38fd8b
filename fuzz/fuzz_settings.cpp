// The settings reader and writer on any bytes as settings.ini: every line the reader cannot use
// is a warning naming its line; the settings written into the file (FormatSettings, as the game
// does on exit) read back as the settings written, with the same unreadable lines kept, and
// writing them again changes nothing. The settings written are those read, or (chosen by the
// input's length) those changed as a player's session changes them.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "settings.h"

using namespace qav;

namespace {

const char kName[] = "settings.ini";

// What a session may do to the settings read: other values, a binding less or more, the
// gamepad's bindings in another order or back to the defaults.
Settings Changed(Settings s, size_t variant) {
  switch (variant % 3) {
    case 1:
      s.volume = (s.volume + 37) % 101;
      s.fullscreen = !s.fullscreen;
      s.aspect = !s.aspect;
      s.mute = !s.mute;
      s.scaling = s.scaling == Scaling::kWhole ? Scaling::kSmooth : Scaling::kWhole;
      s.windowSize = s.windowSize ? std::nullopt : std::optional<WindowSize>({640, 480});
      s.windowPosition =
          WindowPosition{!(s.windowPosition && s.windowPosition->centered), -20, 16384};
      if (!s.keyBindings.empty()) s.keyBindings.pop_back();
      std::reverse(s.padBindings.begin(), s.padBindings.end());
      break;
    case 2:
      s.windowSize.reset();
      s.windowPosition = WindowPosition{true, 0, 0};
      s.keyBindings.push_back({SDL_SCANCODE_W, SDL_SCANCODE_UP});
      s.padBindings = DefaultPadBindings();
      break;
    default: break;
  }
  return s;
}

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) +
         (!text.empty() && text.back() != '\n' ? 1 : 0);
}

// Each warning names a line of the file and says that it is ignored.
void CheckWarnings(const std::vector<std::string>& warnings, const std::string& text) {
  const std::string start = std::string(kName) + ":", end = "; the line is ignored";
  for (const std::string& w : warnings) {
    size_t digits = 0;
    while (start.size() + digits < w.size() &&
           std::isdigit(static_cast<unsigned char>(w[start.size() + digits])))
      ++digits;
    const bool framed = w.compare(0, start.size(), start) == 0 && digits > 0 && digits < 10 &&
                        w.size() > start.size() + digits + 2 + end.size() &&
                        w.compare(start.size() + digits, 2, ": ") == 0 &&
                        w.compare(w.size() - end.size(), end.size(), end) == 0;
    const size_t line = framed ? std::stoul(w.substr(start.size(), digits)) : 0;
    if (!framed || line < 1 || line > Lines(text)) fuzz::Finding("the warning \"" + w + "\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> warnings;
  const Settings read = ParseSettings(text, kName, warnings);
  CheckWarnings(warnings, text);

  const Settings wanted = Changed(read, size);
  const std::string written = FormatSettings(wanted, text);
  std::vector<std::string> again;
  if (!(ParseSettings(written, kName, again) == wanted)) {
    fuzz::Finding("the settings written read back otherwise; the file written:\n" + written);
  }
  if (again.size() != warnings.size()) {
    fuzz::Finding(std::to_string(warnings.size()) + " unreadable lines became " +
                  std::to_string(again.size()) + "; the file written:\n" + written);
  }
  if (FormatSettings(wanted, written) != written) {
    fuzz::Finding("the same settings written again change the file:\n" + written);
  }

  // A new file holds the settings alone.
  const std::string fresh = FormatSettings(wanted, "");
  std::vector<std::string> freshWarnings;
  if (!(ParseSettings(fresh, kName, freshWarnings) == wanted) || !freshWarnings.empty()) {
    fuzz::Finding("the settings written into a new file read back otherwise:\n" + fresh);
  }
  return 0;
}

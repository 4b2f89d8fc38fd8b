/*
 * Reads a palette description into 256 six-bit colours and a table of names, resolves references
 * to those entries, and writes the colours out as raw bytes. Reading expands each line into an
 * index range, blending between two colours where a second one is given, and records the range's
 * first index under its name. Resolve depends on that table, so named references work only on a
 * filled palette.
 */
#include "palette.h"

#include <cctype>
#include <cmath>
#include <stdexcept>

#include "textfile.h"

namespace mkdata {

namespace {

// A name cannot start with a digit or contain '+', which is what lets Resolve tell 12, name and
// name+3 apart.
bool IsName(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  return true;
}

Rgb6 ParseColour(const SourceFile& f, const SourceLine& line, size_t at) {
  if (at + 3 > line.words.size()) f.Fail(line, "a colour needs three components 0..63");
  Rgb6 c;
  c.r = static_cast<uint8_t>(ParseInt(f, line, line.words[at], 0, 63));
  c.g = static_cast<uint8_t>(ParseInt(f, line, line.words[at + 1], 0, 63));
  c.b = static_cast<uint8_t>(ParseInt(f, line, line.words[at + 2], 0, 63));
  return c;
}

uint8_t Mix(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::lrint(a + (static_cast<double>(b) - a) * t));
}

}  // namespace

int Palette::Resolve(const std::string& ref) const {
  if (!ref.empty() && std::isdigit(static_cast<unsigned char>(ref[0]))) {
    size_t used = 0;
    // Conversion stops at the first character that is not a digit; comparing the used length
    // rejects 12x.
    int v = std::stoi(ref, &used);
    if (used != ref.size() || v < 0 || v > 255)
      throw std::invalid_argument("bad palette index " + ref);
    return v;
  }
  std::string name = ref;
  int offset = 0;
  auto plus = ref.find('+');
  if (plus != std::string::npos) {
    name = ref.substr(0, plus);
    size_t used = 0;
    offset = std::stoi(ref.substr(plus + 1), &used);
    if (used != ref.size() - plus - 1) throw std::invalid_argument("bad offset in " + ref);
  }
  auto it = names.find(name);
  if (it == names.end()) throw std::invalid_argument("no palette entry named " + name);
  int v = it->second + offset;
  // Only the whole palette limits an offset, not the named range: a name at 250 accepts +5 and
  // refuses +6.
  if (v < 0 || v > 255) throw std::invalid_argument(ref + " lies outside the palette");
  return v;
}

std::vector<uint8_t> Palette::Bytes() const {
  std::vector<uint8_t> out;
  out.reserve(768);
  for (const Rgb6& c : colour) {
    out.push_back(c.r);
    out.push_back(c.g);
    out.push_back(c.b);
  }
  return out;
}

// Line: RANGE NAME R G B [-> R G B [curve P]], RANGE being N or N-M.
Palette ReadPalette(const std::string& path) {
  SourceFile f(path);
  Palette pal;
  std::array<bool, 256> defined{};
  for (const SourceLine& line : f.lines()) {
    const auto& w = line.words;
    if (w.size() < 5) f.Fail(line, "expected: RANGE NAME R G B [-> R G B [curve P]]");
    int first = 0, last = 0;
    auto dash = w[0].find('-');
    if (dash == std::string::npos) {
      first = last = static_cast<int>(ParseInt(f, line, w[0], 0, 255));
    } else {
      first = static_cast<int>(ParseInt(f, line, w[0].substr(0, dash), 0, 255));
      last = static_cast<int>(ParseInt(f, line, w[0].substr(dash + 1), 0, 255));
      if (last < first) f.Fail(line, "range runs backwards");
    }
    if (!IsName(w[1])) f.Fail(line, "'" + w[1] + "' is not a name (letters, digits, _)");
    if (pal.names.count(w[1])) f.Fail(line, "name " + w[1] + " is used twice");
    pal.names[w[1]] = first;
    // With no second colour both ends are equal, so the whole range gets one flat colour.
    Rgb6 from = ParseColour(f, line, 2), to = from;
    double curve = 1.0;
    size_t at = 5;
    if (at < w.size()) {
      if (w[at] != "->") f.Fail(line, "expected '->' after the first colour");
      to = ParseColour(f, line, at + 1);
      // Skips the arrow and three components, leaving either nothing or exactly the two words of
      // the curve.
      at += 4;
      if (at < w.size()) {
        if (w[at] != "curve" || at + 2 != w.size()) f.Fail(line, "expected 'curve P' at the end");
        curve = ParseReal(f, line, w[at + 1]);
        // Written as a negation so that NaN fails too. A positive exponent also keeps the first
        // index at t = 0, its exact starting colour.
        if (!(curve > 0)) f.Fail(line, "curve must be positive");
      }
    }
    // A single index takes t = 0 and avoids 0 / 0. In range 10-14, index 12 has t = 0.5, or 0.25
    // with curve 2, so red from 0 to 40 gives 10.
    for (int i = first; i <= last; ++i) {
      double t =
          last == first ? 0.0 : std::pow(static_cast<double>(i - first) / (last - first), curve);
      pal.colour[i] = {Mix(from.r, to.r, t), Mix(from.g, to.g, t), Mix(from.b, to.b, t)};
      defined[i] = true;
    }
  }
  for (int i = 0; i < 256; ++i)
    if (!defined[i])
      f.Fail("index " + std::to_string(i) + " has no colour (mark unused ones as spare)");
  return pal;
}

}  // namespace mkdata

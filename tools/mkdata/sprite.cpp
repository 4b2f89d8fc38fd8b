/*
 * Parses a sprite source into a Sprite and prints pictures back as legend text. ReadSprite steps
 * through the lines with one index, which the block readers move on to their "end" line so that
 * the loop continues after it. Size and legend must be known before a grid or touch-up, because
 * pixels are checked and translated as they are read. Weights may come anywhere, since they are
 * applied after the last line. Errors in the source go through SourceFile::Fail, which throws, so
 * no half-read sprite is returned.
 */
#include "sprite.h"

#include <stdexcept>

#include "textfile.h"

namespace mkdata {

namespace {

// Reads rows up to "end" starting after line index `i`; leaves `i` on the "end" line.
Image ReadGrid(const SourceFile& f, size_t& i, int w, int h, const std::map<char, int>& legend) {
  const auto& lines = f.lines();
  const SourceLine& head = lines[i];
  Image img(w, h);
  int row = 0;
  // Rows come from the stripped lines: blank lines do not count as rows, and '#' cannot serve as a
  // pixel character.
  for (++i; i < lines.size() && lines[i].text != "end"; ++i) {
    const SourceLine& line = lines[i];
    if (row >= h) f.Fail(line, "more than " + std::to_string(h) + " rows");
    if (static_cast<int>(line.text.size()) != w) {
      f.Fail(line, "row has " + std::to_string(line.text.size()) + " characters, expected " +
                       std::to_string(w));
    }
    for (int x = 0; x < w; ++x) {
      auto it = legend.find(line.text[x]);
      if (it == legend.end())
        f.Fail(line, std::string("character '") + line.text[x] + "' is not in the legend");
      img.set(x, row, static_cast<uint8_t>(it->second));
    }
    ++row;
  }
  // Running off the end of the file is blamed on the block's opening line, as there is no later
  // line to name; this must precede the row count check, which reads lines[i].
  if (i >= lines.size()) f.Fail(head, "block has no 'end'");
  if (row != h)
    f.Fail(lines[i], "expected " + std::to_string(h) + " rows, found " + std::to_string(row));
  return img;
}

}  // namespace

Sprite ReadSprite(const std::string& path, const Palette& pal) {
  SourceFile f(path);
  Sprite s;
  s.path = path;
  // A colour without a weight line counts once per sample; left at 0 it could never win a vote in
  // Rotate.
  s.weight.fill(1);
  std::map<char, int> charWeight;
  bool haveGrid = false;
  int w = 0, h = 0;
  const auto& lines = f.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    const SourceLine& line = lines[i];
    const auto& wd = line.words;
    if (wd[0] == "size") {
      if (wd.size() != 3) f.Fail(line, "expected: size W H");
      w = static_cast<int>(ParseInt(f, line, wd[1], 1, 64));
      h = static_cast<int>(ParseInt(f, line, wd[2], 1, 64));
    } else if (wd[0] == "weight") {
      if (wd.size() != 3 || wd[1].size() != 1) f.Fail(line, "expected: weight C N");
      charWeight[wd[1][0]] = static_cast<int>(ParseInt(f, line, wd[2], 1, 64));
    } else if (wd[0] == "turn") {
      if (wd.size() != 3 || (wd[1] != "smooth" && wd[1] != "nearest"))
        f.Fail(line, "expected: turn smooth|nearest SHARE");
      s.smooth = wd[1] == "smooth";
      s.clearShare = ParseReal(f, line, wd[2]);
      // Written as a negated range so that NaN, which strtod accepts, is refused too.
      if (!(s.clearShare > 0 && s.clearShare <= 1)) f.Fail(line, "SHARE must lie in 0..1");
    } else if (wd[0] == "legend") {
      for (++i; i < lines.size() && lines[i].text != "end"; ++i) {
        const SourceLine& l = lines[i];
        if (l.words.size() != 2 || l.words[0].size() != 1) f.Fail(l, "expected: C ref");
        char c = l.words[0][0];
        // The legend gathers over all legend blocks, so a character repeated in a later block is
        // also refused.
        if (s.legend.count(c)) f.Fail(l, std::string("character '") + c + "' defined twice");
        try {
          s.legend[c] = pal.Resolve(l.words[1]);
        } catch (const std::exception& e) {
          // Rethrown through Fail so that the palette's message gains the file and line.
          f.Fail(l, e.what());
        }
      }
      if (i >= lines.size()) f.Fail(line, "legend has no 'end'");
    } else if (wd[0] == "grid") {
      if (w == 0) f.Fail(line, "'size' must come before the grid");
      if (s.legend.empty()) f.Fail(line, "'legend' must come before the grid");
      s.image = ReadGrid(f, i, w, h, s.legend);
      haveGrid = true;
    } else if (wd[0] == "touchup") {
      if (wd.size() != 2) f.Fail(line, "expected: touchup N");
      if (w == 0 || s.legend.empty())
        f.Fail(line, "'size' and 'legend' must come before a touch-up");
      int n = static_cast<int>(ParseInt(f, line, wd[1], 1, 32));
      if (s.touchups.count(n)) f.Fail(line, "touch-up " + wd[1] + " given twice");
      s.touchups[n] = ReadGrid(f, i, w, h, s.legend);
    } else {
      f.Fail(line, "unknown keyword '" + wd[0] + "'");
    }
  }
  if (!haveGrid) f.Fail("no grid");
  for (auto [c, n] : charWeight) {
    auto it = s.legend.find(c);
    if (it == s.legend.end())
      f.Fail(std::string("weight for '") + c + "', which is not in the legend");
    // Weights belong to the palette index, not the character: if 'a' and 'b' both name index 5, a
    // weight for either holds for both, and with two weights the later in map order, that of 'b',
    // stays.
    s.weight[it->second] = n;
  }
  return s;
}

std::string ImageToText(const Image& image, const Sprite& sprite) {
  std::map<int, char> back;
  for (auto [c, idx] : sprite.legend)
    if (!back.count(idx)) back[idx] = c;
  std::string out;
  for (int y = 0; y < image.h; ++y) {
    out += "  ";
    for (int x = 0; x < image.w; ++x) {
      auto it = back.find(image.at(x, y));
      // An index without a legend character prints as '?', which can happen to the 0 that a
      // rotation puts in empty corners.
      out += it == back.end() ? '?' : it->second;
    }
    out += '\n';
  }
  return out;
}

}  // namespace mkdata

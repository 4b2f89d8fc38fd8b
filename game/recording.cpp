/*
 * Turns a played game into a line-based text and back, and computes the digests by which a replay
 * can be compared with it. Parser reads the text in one forward pass and throws RecordingError at
 * the first line out of place. RecordingWriter appends the same grammar to a string; its stage
 * accepts one Start, then waits and checkpoints, then a single ending. GameRecorder drives that
 * writer during play, starting it at the first frame, keeping the digest of the last frame shown
 * and choosing the ending in Finish. Both digests, of the data files and of the game state, go
 * through Fnv.
 */
#include "recording.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "main.h"
#include "runerror.h"

namespace qav {

namespace {

constexpr char kMagic[] = "QAV9J recording";
// The writer emits these lower-case digits; HexValue also takes upper case, so hand-edited files
// parse.
constexpr char kHex[] = "0123456789abcdef";

// Gives -1 for a character that is no hex digit, so callers test the sign before they combine two
// digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The braces build a string of two characters, high half first: 10 gives "0a". With parentheses
// the first character would be taken as a repeat count.
std::string HexByte(uint8_t b) { return {kHex[b >> 4], kHex[b & 15]}; }

// A line as shown in a message: cut short, and with its odd bytes escaped like an argument.
std::string Shown(const std::string& text) {
  // The cut comes before the quoting, so an escape such as \x1b is never split; the quoted result
  // can therefore be longer than 40 characters.
  constexpr size_t kMax = 40;
  std::string q = QuoteArg(text.size() > kMax ? text.substr(0, kMax) : text);
  // QuoteArg ends with the closing quote, so the dots go in just before it.
  if (text.size() > kMax) q.insert(q.size() - 1, "...");
  return q;
}

// Empty fields are kept: "w  5" gives "w", "" and "5", which lets Parse refuse double or trailing
// spaces. An empty line gives one empty field, so f[0] exists for every line.
std::vector<std::string> SplitSpaces(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  // Running one step past the last character flushes the final field, which has no space after it.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == ' ') {
      fields.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return fields;
}

// Decimal digits only, no sign, at most `max`.
bool ParseDecimal(const std::string& t, uint64_t max, uint64_t& out) {
  // Leading zeros pass, so "007" is 7, but no more than 20 digits in all. `out` is written only on
  // success.
  if (t.empty() || t.size() > 20) return false;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    // Checking after each digit keeps v small: with a max of 4294967295 it reaches at most
    // 42949672959 before the refusal, far from wrapping 64 bits.
    if (v > max) return false;
  }
  out = v;
  return true;
}

// Keeps references to the text and its name, so both must outlive the parser. The position is
// never rewound, so one object serves one Parse. line_ and number_ describe the current line, and
// the error messages are built from them.
class Parser {
 public:
  Parser(const std::string& text, const std::string& name) : text_(text), name_(name) {}

  Recording Parse() {
    Recording r;
    if (!Next()) throw Missing("the file is empty, not a QAV9J recording");
    r.version = ParseMagic();
    if (!Next()) throw Missing("the file ends before its args line");
    r.args = ParseArgs();
    if (!Next()) throw Missing("the file ends before its time line");
    r.time = ParseTime();
    // The head's items come in this order, each at most once; then the waits and checkpoints.
    enum Head { kTime, kLook, kData, kLand, kBody };
    // The furthest head item reached so far. Comparing against it enforces the order: after "data"
    // it is kData, so a later "look" or second "data" fails, while "land" needs exactly kData.
    Head at = kTime;
    // Zero until an ending is read. Parsing goes on after the ending so that a trailing line, even
    // an empty one, is refused with the ending's line number.
    int endLine = 0;
    bool dataSeen = false;
    while (Next()) {
      const std::vector<std::string> f = SplitSpaces(line_);
      if (endLine != 0) {
        if (f[0] == "end" || f[0] == "fail" || f[0] == "cut")
          throw Fail("a second end line (the first is line " + Num(endLine) + ")");
        throw Fail("a line after the end line (line " + Num(endLine) + ")");
      }
      if (line_.empty()) throw Fail("an empty line");
      for (const std::string& field : f) {
        if (field.empty()) throw Fail("fields are separated by single spaces: " + Shown(line_));
      }
      // Version 1 knows no data, land, checkpoint, fail or cut lines; there these words drop
      // through to the final "expected a wait" error.
      const bool v2 = r.version >= 2;
      if (f[0] == "look") {
        if (at != kTime || f.size() != 2 || f[1] != "day")
          throw Fail("\"look day\" comes once, right after the time line: " + Shown(line_));
        r.daylight = true;
        at = kLook;
        continue;
      }
      if (v2 && f[0] == "data") {
        if (at > kLook) throw Fail("\"data\" comes once, after the time and look lines");
        if (f.size() != 2) throw Fail("expected \"data DIGEST\", found " + Shown(line_));
        r.dataDigest = ParseDigest(f[1]);
        dataSeen = true;
        at = kData;
        continue;
      }
      // Past this point a version 2 file has its data digest, so the landscape and body branches
      // need not ask again.
      if (v2 && !dataSeen)
        throw Fail("expected \"data DIGEST\" after the time line, found " + Shown(line_));
      if (v2 && f[0] == "land") {
        if (at != kData) throw Fail("\"land\" comes once, right after the data line");
        r.landscape = ParseLand(f);
        at = kLand;
        continue;
      }
      // The first line of the body closes the head: a later look, data or land line is refused.
      at = kBody;
      if (f[0] == "w") {
        r.waits.push_back(ParseWait(f));
      } else if (v2 && f[0] == "c") {
        // Waits and checkpoints go to separate lists, so their places relative to each other are
        // not kept in the Recording.
        r.checkpoints.push_back(ParseCheckpoint(f, r));
      } else if (f[0] == "end") {
        ParseEnd(f, r);
        endLine = number_;
      } else if (v2 && f[0] == "fail") {
        ParseFail(f, r);
        endLine = number_;
      } else if (v2 && f[0] == "cut") {
        // The field count is tested here so that the message names "cut"; ParseEnd would report a
        // malformed "end" line.
        if (f.size() != 3) throw Fail("expected \"cut FRAMES DIGEST\", found " + Shown(line_));
        ParseEnd(f, r);
        r.cut = true;
        endLine = number_;
      } else {
        throw Fail(std::string("expected a wait \"w MS TICKS [BYTE...]\"") +
                   (v2 ? ", a checkpoint \"c FRAME DIGEST\", \"end FRAMES DIGEST\", \"fail "
                         "ERROR FRAMES DIGEST\" or \"cut FRAMES DIGEST\""
                       : " or \"end FRAMES DIGEST\"") +
                   ", found " + Shown(line_));
      }
    }
    // Reached without a data line only when nothing follows the time or look line. It is tested
    // before the missing ending, so such a file is told about the earlier gap.
    if (r.version >= 2 && !dataSeen) throw Missing("the file ends before its data line");
    if (endLine == 0) throw Missing("the file ends without its end line (cut short?)");
    return r;
  }

 private:
  // The next line, without its end, as std::getline takes it.
  bool Next() {
    // A newline at the very end starts no further line: "a\nb\n" gives two lines. On failure line_
    // and number_ stay as they were, which Missing relies on.
    if (pos_ >= text_.size()) return false;
    const size_t end = text_.find('\n', pos_);
    line_ = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    ++number_;
    // Drops one carriage return, so files with CRLF line ends parse like those with plain
    // newlines.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
  }

  static std::string Num(uint64_t n) { return std::to_string(n); }

  // Returns the exception instead of throwing it, so the throw stands at the call and the end of
  // that path is visible there.
  RecordingError Fail(const std::string& why) const {
    return RecordingError(name_ + ":" + Num(number_) + ": " + why, number_);
  }

  // The line that should come next is not there.
  RecordingError Missing(const std::string& why) {
    ++number_;
    return Fail(why);
  }

  int ParseMagic() {
    const std::string prefix = std::string(kMagic) + " ";
    uint64_t version = 0;
    // The prefix test must come first: on a line shorter than the prefix it already fails, and
    // substr is not called with a start beyond the end, which would throw std::out_of_range.
    if (line_.compare(0, prefix.size(), prefix) != 0 ||
        !ParseDecimal(line_.substr(prefix.size()), 0xFFFFFFFFull, version)) {
      throw Fail("not a QAV9J recording: the first line is " + Shown(line_) + ", not \"" + kMagic +
                 " " + Num(kRecordingVersion) + "\"");
    }
    if (version < 1 || version > static_cast<uint64_t>(kRecordingVersion)) {
      throw Fail("recording version " + Num(version) + " is not supported (this program reads " +
                 "versions 1 to " + Num(kRecordingVersion) + ")");
    }
    return static_cast<int>(version);
  }

  std::vector<std::string> ParseArgs() {
    // The bare word "args" is valid and means no arguments; "argsx" is refused because the fifth
    // character must be a space.
    if (line_.compare(0, 4, "args") != 0 || (line_.size() > 4 && line_[4] != ' ')) {
      throw Fail("expected the args line \"args \\\"ARG\\\"...\", found " + Shown(line_));
    }
    std::vector<std::string> args;
    // At the top of each turn i stands on the space before an argument, or at the line's end.
    // After an argument it is one past the closing quote, so anything but a space there fails.
    size_t i = 4;
    while (i < line_.size()) {
      const size_t at = i + 1;  // column of the argument's opening quote, from 0
      if (line_[i] != ' ' || at >= line_.size() || line_[at] != '"') {
        throw Fail("argument " + Num(args.size() + 1) +
                   " must follow a single space in double quotes");
      }
      std::string arg;
      i = at + 1;
      for (;;) {
        if (i >= line_.size()) {
          throw Fail("argument " + Num(args.size() + 1) + " has no closing quote");
        }
        const char c = line_[i++];
        if (c == '"') break;
        if (c != '\\') {
          // As a signed char, a byte from 0x80 up would be negative and compare wrongly. QuoteArg
          // escapes the same range, so its output never trips this test.
          const auto u = static_cast<unsigned char>(c);
          if (u < 0x20 || u >= 0x7f) {
            throw Fail("argument " + Num(args.size() + 1) + " holds byte 0x" + HexByte(u) +
                       " unescaped (write \\x" + HexByte(u) + ")");
          }
          arg += c;
          continue;
        }
        // A backslash at the line's end yields '\0', which falls to the bad-escape error. For \xHH
        // both digits must lie within the line: \x1b gives 1 * 16 + 11 = 27.
        const char e = i < line_.size() ? line_[i++] : '\0';
        if (e == '"' || e == '\\') {
          arg += e;
        } else if (e == 'x' && i + 1 < line_.size() && HexValue(line_[i]) >= 0 &&
                   HexValue(line_[i + 1]) >= 0) {
          arg += static_cast<char>(HexValue(line_[i]) * 16 + HexValue(line_[i + 1]));
          i += 2;
        } else {
          throw Fail("argument " + Num(args.size() + 1) +
                     " has a bad escape (only \\\", \\\\ and \\xHH)");
        }
      }
      args.push_back(std::move(arg));
    }
    return args;
  }

  // Field k + 1 is checked against names[k] and limits[k], so the two tables must keep the order
  // of TimeOfDay's members. The limits also make the narrowing to 16 bits lossless.
  TimeOfDay ParseTime() {
    const std::vector<std::string> f = SplitSpaces(line_);
    if (f.size() != 5 || f[0] != "time") {
      throw Fail("expected the time line \"time HOURS MINUTES SECONDS HUNDREDTHS\", found " +
                 Shown(line_));
    }
    static const char* const names[] = {"hours", "minutes", "seconds", "hundredths"};
    static const uint64_t limits[] = {23, 59, 59, 99};
    uint16_t v[4] = {};
    for (int k = 0; k < 4; ++k) {
      uint64_t n = 0;
      if (!ParseDecimal(f[k + 1], limits[k], n)) {
        throw Fail(std::string(names[k]) + " " + Shown(f[k + 1]) + " is not a number from 0 to " +
                   Num(limits[k]));
      }
      v[k] = static_cast<uint16_t>(n);
    }
    return TimeOfDay{v[0], v[1], v[2], v[3]};
  }

  // Fields from the fourth on are key bytes: "w 55 1 1b 5b" gives 55 ms, 1 tick and the keys 0x1b
  // and 0x5b. No key bytes at all is valid.
  RecordedWait ParseWait(const std::vector<std::string>& f) {
    // Must precede the subtractions of 3 below, which are unsigned and would wrap on a shorter
    // line.
    if (f.size() < 3) throw Fail("a wait needs \"w MS TICKS\", found " + Shown(line_));
    if (f.size() - 3 > kMaxKeysPerWait) {
      throw Fail("a wait with " + Num(f.size() - 3) + " key bytes (at most " +
                 Num(kMaxKeysPerWait) + ")");
    }
    RecordedWait w;
    uint64_t ms = 0, ticks = 0;
    if (!ParseDecimal(f[1], 0xFFFFFFFFull, ms)) {
      throw Fail("milliseconds " + Shown(f[1]) + " is not a number from 0 to 4294967295");
    }
    if (!ParseDecimal(f[2], 0xFFFFFFFFull, ticks)) {
      throw Fail("ticks " + Shown(f[2]) + " is not a number from 0 to 4294967295");
    }
    w.ms = static_cast<uint32_t>(ms);
    w.ticks = static_cast<uint32_t>(ticks);
    w.keys.reserve(f.size() - 3);
    for (size_t k = 3; k < f.size(); ++k) {
      const std::string& t = f[k];
      if (t.size() != 2 || HexValue(t[0]) < 0 || HexValue(t[1]) < 0) {
        throw Fail("key byte " + Num(k - 2) + " " + Shown(t) + " is not two hex digits");
      }
      w.keys.push_back(static_cast<uint8_t>(HexValue(t[0]) * 16 + HexValue(t[1])));
    }
    return w;
  }

  // Exactly 16 digits are required, leading zeros included, so a truncated digest is caught
  // instead of being read as a smaller number.
  uint64_t ParseDigest(const std::string& d) {
    if (d.size() != 16 ||
        !std::all_of(d.begin(), d.end(), [](char c) { return HexValue(c) >= 0; })) {
      throw Fail("digest " + Shown(d) + " is not 16 hex digits");
    }
    uint64_t digest = 0;
    // The first digit is shifted up to the top four bits, the reverse of DigestHex.
    for (char c : d) digest = digest << 4 | static_cast<uint64_t>(HexValue(c));
    return digest;
  }

  // `least` is 1 for "end" and "cut", which need a shown frame, and 0 for "fail", since an error
  // can stop the game before its first frame. Checkpoints also pass 0, as frames are numbered from
  // 0.
  uint32_t ParseFrames(const std::string& t, uint64_t least) {
    uint64_t frames = 0;
    if (!ParseDecimal(t, 0xFFFFFFFFull, frames) || frames < least) {
      throw Fail("frames " + Shown(t) + " is not a number from " + Num(least) + " to 4294967295");
    }
    return static_cast<uint32_t>(frames);
  }

  // Serves "cut" as well. The frame count must be stored before CheckpointsWithin, which compares
  // against it.
  void ParseEnd(const std::vector<std::string>& f, Recording& r) {
    if (f.size() != 3) throw Fail("expected \"end FRAMES DIGEST\", found " + Shown(line_));
    r.frames = ParseFrames(f[1], 1);
    r.digest = ParseDigest(f[2]);
    CheckpointsWithin(r);
  }

  // A checkpoint names a frame that was shown.
  void CheckpointsWithin(const Recording& r) {
    // Looking at the last checkpoint is enough because ParseCheckpoint makes them rise. With 100
    // frames the highest valid checkpoint is frame 99.
    if (!r.checkpoints.empty() && r.checkpoints.back().frame >= r.frames) {
      throw Fail(Num(r.frames) + " frames, but a checkpoint of frame " +
                 Num(r.checkpoints.back().frame) + " came before");
    }
  }

  void ParseFail(const std::vector<std::string>& f, Recording& r) {
    if (f.size() != 4) throw Fail("expected \"fail ERROR FRAMES DIGEST\", found " + Shown(line_));
    uint64_t error = 0;
    // Zero is refused because RecordingText takes an error of 0 to mean that the game did not end
    // in an error.
    if (!ParseDecimal(f[1], 255, error) || error == 0) {
      throw Fail("run-time error " + Shown(f[1]) + " is not a number from 1 to 255");
    }
    r.error = static_cast<int>(error);
    r.frames = ParseFrames(f[2], 0);
    r.digest = ParseDigest(f[3]);
    CheckpointsWithin(r);
  }

  Checkpoint ParseCheckpoint(const std::vector<std::string>& f, const Recording& r) {
    if (f.size() != 3) throw Fail("expected \"c FRAME DIGEST\", found " + Shown(line_));
    Checkpoint c;
    c.frame = ParseFrames(f[1], 0);
    c.digest = ParseDigest(f[2]);
    // An equal frame is refused too, so a frame has at most one checkpoint.
    if (!r.checkpoints.empty() && c.frame <= r.checkpoints.back().frame) {
      throw Fail("checkpoint of frame " + Num(c.frame) + " after that of frame " +
                 Num(r.checkpoints.back().frame) + " (they rise)");
    }
    return c;
  }

  // "land SIZE", then its bytes in "l HEX" lines of 64 bytes, the last one holding the rest.
  std::string ParseLand(const std::vector<std::string>& f) {
    uint64_t size = 0;
    if (f.size() != 2 || !ParseDecimal(f[1], kMaxEmbeddedLandscape, size) || size == 0) {
      throw Fail("expected \"land SIZE\", SIZE from 1 to " + Num(kMaxEmbeddedLandscape) +
                 ", found " + Shown(line_));
    }
    std::string bytes;
    bytes.reserve(size);
    // Takes its lines straight from Next, so Parse's loop resumes at the line after the landscape,
    // with the line count still right.
    while (bytes.size() < size) {
      if (!Next()) throw Missing("the file ends inside the landscape (cut short?)");
      const size_t want = std::min<uint64_t>(64, size - bytes.size());
      // The exact length is demanded: a landscape of 100 bytes needs a line of 130 characters (64
      // bytes), then one of 74 (36 bytes). This also keeps i + 1 inside the line in the loop
      // below.
      if (line_.size() != 2 + 2 * want || line_.compare(0, 2, "l ") != 0) {
        throw Fail("expected a landscape line \"l\" and " + Num(want) + " bytes in hex, found " +
                   Shown(line_));
      }
      for (size_t i = 2; i < line_.size(); i += 2) {
        const int hi = HexValue(line_[i]), lo = HexValue(line_[i + 1]);
        if (hi < 0 || lo < 0) throw Fail("a landscape byte is not two hex digits: " + Shown(line_));
        bytes += static_cast<char>(hi * 16 + lo);
      }
    }
    return bytes;
  }

  const std::string& text_;
  size_t pos_ = 0;
  const std::string& name_;
  std::string line_;
  int number_ = 0;
};

// FNV-1a, 64 bits, fed fixed-width little-endian values.
class Fnv {
 public:
  // The xor before the multiplication is what makes this FNV-1a; swapping the two gives other
  // digests.
  void U8(uint8_t b) {
    h_ ^= b;
    h_ *= 1099511628211ull;
  }
  // Splitting by shifts puts the low byte first on every machine: 0x1234 is fed as 0x34, then
  // 0x12.
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Flag(bool b) { U8(b ? 1 : 0); }
  // Feeds the enumerator's number, so renumbering an enum changes the digests.
  template <typename E>
  void Ord(E e) {
    U8(static_cast<uint8_t>(e));
  }
  // The leading flag tells a null table from a present one. The length is not fed, so callers pass
  // a fixed size.
  void Table(const uint8_t* p, size_t n) {
    Flag(p != nullptr);
    if (!p) return;
    for (size_t i = 0; i < n; ++i) U8(p[i]);
  }
  // Includes the screen position, which bullets and bombs update in Draw, so a digest depends on
  // whether it is taken before or after drawing.
  void Sprite(const tSprite& s) {
    I32(s.MapX);
    I32(s.Mapy);
    I16(s.ScreenX);
    I16(s.Screeny);
    I16(s.Width);
    I16(s.Height);
  }
  void Motion(const tMoveSprite& s) {
    Sprite(s);
    I32(s.XSpeed);
    I32(s.YSpeed);
  }
  uint64_t Value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

}  // namespace

// The inverse of ParseArgs. Newlines and other control bytes become \xHH, so an argument always
// stays on its line: a"b gives "a\"b".
std::string QuoteArg(const std::string& arg) {
  std::string q = "\"";
  for (char c : arg) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (u < 0x20 || u >= 0x7f) {
      q += "\\x" + HexByte(u);
    } else {
      q += c;
    }
  }
  return q + '"';
}

std::string DigestHex(uint64_t digest) {
  std::string s(16, '0');
  // Fills from the right over a string of zeros, so small values keep their leading zeros: 255
  // gives fourteen zeros and "ff".
  for (int i = 15; i >= 0; --i, digest >>= 4) s[static_cast<size_t>(i)] = kHex[digest & 15];
  return s;
}

// The checks come first and the head is built apart, then appended in one piece, so a refused head
// leaves out_ and the stage untouched.
void RecordingWriter::Start(const Recording& head) {
  if (stage_ != Stage::New) throw std::logic_error("RecordingWriter::Start called twice");
  if (head.version < 1 || head.version > kRecordingVersion)
    throw std::logic_error("RecordingWriter::Start: no recording version " +
                           std::to_string(head.version));
  if (head.version < 2 && head.landscape)
    throw std::logic_error("RecordingWriter::Start: version 1 embeds no landscape");
  // The same bounds that ParseLand demands, so a landscape that is written can be read back.
  if (head.landscape && (head.landscape->empty() || head.landscape->size() > kMaxEmbeddedLandscape))
    throw std::logic_error("RecordingWriter::Start: a landscape of " +
                           std::to_string(head.landscape->size()) + " bytes");
  version_ = head.version;
  std::string text = std::string(kMagic) + " " + std::to_string(head.version) + "\nargs";
  for (const std::string& a : head.args) text += " " + QuoteArg(a);
  const TimeOfDay& t = head.time;
  text += "\ntime " + std::to_string(t.hours) + " " + std::to_string(t.minutes) + " " +
          std::to_string(t.seconds) + " " + std::to_string(t.hundredths) + "\n";
  if (head.daylight) text += "look day\n";
  if (version_ >= 2) text += "data " + DigestHex(head.dataDigest) + "\n";
  if (head.landscape) {
    const std::string& land = *head.landscape;
    text += "land " + std::to_string(land.size()) + "\n";
    // Lines of 64 bytes with the rest on the last, the exact split ParseLand expects.
    for (size_t i = 0; i < land.size(); i += 64) {
      text += "l ";
      for (size_t k = i; k < std::min(land.size(), i + 64); ++k)
        text += HexByte(static_cast<uint8_t>(land[k]));
      text += '\n';
    }
  }
  out_ += text;
  stage_ = Stage::Waits;
}

void RecordingWriter::Start(const std::vector<std::string>& args, const TimeOfDay& time,
                            bool daylight, uint64_t dataDigest) {
  Recording head;
  head.args = args;
  head.time = time;
  head.daylight = daylight;
  head.dataDigest = dataDigest;
  Start(head);
}

void RecordingWriter::Wait(const RecordedWait& wait) {
  if (stage_ != Stage::Waits) throw std::logic_error("RecordingWriter::Wait outside the waits");
  // ParseWait applies the same cap, so a wait that is accepted here is not refused on reading.
  if (wait.keys.size() > kMaxKeysPerWait) {
    throw std::logic_error("RecordingWriter::Wait: " + std::to_string(wait.keys.size()) +
                           " key bytes in one wait (at most 255)");
  }
  std::string text = "w " + std::to_string(wait.ms) + " " + std::to_string(wait.ticks);
  for (uint8_t b : wait.keys) text += " " + HexByte(b);
  out_ += text + '\n';
}

void RecordingWriter::Checkpoint(uint32_t frame, uint64_t digest) {
  if (stage_ != Stage::Waits)
    throw std::logic_error("RecordingWriter::Checkpoint outside the waits");
  if (version_ < 2) throw std::logic_error("RecordingWriter::Checkpoint: version 1 has none");
  // lastCheckpoint_ is an optional so that frame 0 can be the first checkpoint; starting from a
  // plain 0 would refuse it.
  if (lastCheckpoint_ && frame <= *lastCheckpoint_)
    throw std::logic_error("RecordingWriter::Checkpoint: frames rise");
  lastCheckpoint_ = frame;
  out_ += "c " + std::to_string(frame) + ' ' + DigestHex(digest) + '\n';
}

// `frames` must be above the last checkpoint's frame, or ParseEnd refuses the file. GameRecorder
// keeps to this because its count is the shown frame plus one.
void RecordingWriter::End(uint32_t frames, uint64_t digest) {
  if (stage_ != Stage::Waits) throw std::logic_error("RecordingWriter::End outside the waits");
  if (frames == 0) throw std::logic_error("RecordingWriter::End: a game plays at least 1 frame");
  out_ += "end " + std::to_string(frames) + ' ' + DigestHex(digest) + '\n';
  stage_ = Stage::Ended;
}

// Unlike End and Cut, takes 0 frames: the error may come before anything was shown.
void RecordingWriter::Fail(int error, uint32_t frames, uint64_t digest) {
  if (stage_ != Stage::Waits) throw std::logic_error("RecordingWriter::Fail outside the waits");
  if (version_ < 2) throw std::logic_error("RecordingWriter::Fail: version 1 has no error end");
  if (error < 1 || error > 255)
    throw std::logic_error("RecordingWriter::Fail: run-time error " + std::to_string(error));
  out_ += "fail " + std::to_string(error) + ' ' + std::to_string(frames) + ' ' + DigestHex(digest) +
          '\n';
  stage_ = Stage::Ended;
}

// The head stays without its time here; FrameStart adds it and only then hands the head to the
// writer.
GameRecorder::GameRecorder(std::vector<std::string> args, bool daylight, uint64_t dataDigest,
                           std::optional<std::string> landscape) {
  head_.args = std::move(args);
  head_.daylight = daylight;
  head_.dataDigest = dataDigest;
  head_.landscape = std::move(landscape);
}

// FrameStart must have run before, since the writer throws on a wait ahead of its Start. An
// oversized wait is not thrown but remembered: nothing more is recorded, and Finish reports the
// reason.
void GameRecorder::Waited(uint32_t ms, uint32_t ticks, const std::vector<uint8_t>& keys) {
  if (!failed_.empty()) return;
  if (keys.size() > kMaxKeysPerWait) {
    failed_ = "more than " + std::to_string(kMaxKeysPerWait) + " key bytes in one wait";
    return;
  }
  writer_.Wait(RecordedWait{ms, ticks, keys});
}

void GameRecorder::FrameStart(Game&, uint32_t) {
  // Runs once per frame but acts only on the first, because the writer's Start throws when called
  // twice.
  if (started_) return;
  // The time was read before play began, so the head is whole now.
  head_.time = time_;
  writer_.Start(head_);
  started_ = true;
}

void GameRecorder::FrameShown(Game& g, uint32_t frame) {
  // The last frame shown is the end; its digest is taken before its wait, which may bring Esc.
  shown_ = frame + 1;
  lastDigest_ = StateDigest(g);
  // Frame 0 is skipped although it is a multiple of the interval. After a failure no checkpoints
  // are added, as the waits have stopped too.
  if (frame > 0 && frame % kCheckpointFrames == 0 && failed_.empty())
    writer_.Checkpoint(frame, lastDigest_);
}

// Sets `text` when it returns true and `why` when it returns false. A success ends the writer, so
// a second call would throw std::logic_error.
bool GameRecorder::Finish(const Game& g, int exitCode, std::string& text, std::string& why) {
  if (!started_) {
    why = "the game ended before play began";
    return false;
  }
  if (!failed_.empty()) {
    why = failed_;
    return false;
  }
  const bool runError = IsRunErrorCode(exitCode);
  // Exit code 0 with a shown frame is a normal end, a run-time error code a fail, and any other
  // code after a shown frame a cut. End and cut carry the digest of the last shown frame; a fail
  // digests the state as it is now.
  if (exitCode == 0 && shown_ > 0) {
    writer_.End(shown_, lastDigest_);
  } else if (runError) {
    // The state where the error stopped the game, which a replay must reach too.
    writer_.Fail(exitCode, shown_, StateDigest(g));
  } else if (shown_ > 0) {
    writer_.Cut(shown_, lastDigest_);
  } else {
    why = "the game stopped (exit code " + std::to_string(exitCode) + ") before a frame was shown";
    return false;
  }
  text = out_;
  return true;
}

void RecordingWriter::Cut(uint32_t frames, uint64_t digest) {
  if (stage_ != Stage::Waits) throw std::logic_error("RecordingWriter::Cut outside the waits");
  if (version_ < 2) throw std::logic_error("RecordingWriter::Cut: version 1 has no cut end");
  if (frames == 0) throw std::logic_error("RecordingWriter::Cut: no frame was shown");
  out_ += "cut " + std::to_string(frames) + ' ' + DigestHex(digest) + '\n';
  stage_ = Stage::Ended;
}

void WriteRecording(std::ostream& out, const Recording& r) { out << RecordingText(r); }

// Goes through RecordingWriter, so a Recording that breaks one of its rules, such as checkpoints
// that do not rise, throws std::logic_error.
std::string RecordingText(const Recording& r) {
  std::string out;
  RecordingWriter w(out);
  w.Start(r);
  for (const RecordedWait& wait : r.waits) w.Wait(wait);
  // The value does not keep the checkpoints' places among the waits: they go after them.
  for (const qav::Checkpoint& c : r.checkpoints) w.Checkpoint(c.frame, c.digest);
  // The error is asked first: if both error and cut are set, a "fail" line is written.
  if (r.error != 0) {
    w.Fail(r.error, r.frames, r.digest);
  } else if (r.cut) {
    w.Cut(r.frames, r.digest);
  } else {
    w.End(r.frames, r.digest);
  }
  return out;
}

Recording ParseRecording(std::istream& in, const std::string& name) {
  // Cleared first, so that the message below cannot report an error left by some earlier call.
  errno = 0;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The system's reason, which the stream keeps in errno.
  if (in.bad())
    throw RecordingError(name + ": cannot read the recording: " + std::strerror(errno), 0);
  return ParseRecordingText(text, name);
}

Recording ParseRecordingText(const std::string& text, const std::string& name) {
  // The temporary Parser lives until the end of this statement, so its references to text and name
  // stay valid throughout.
  return Parser(text, name).Parse();
}

Recording LoadRecording(const std::string& path) {
  // A folder opens as a stream here, and only its reading would fail.
  std::error_code ec;
  // With the error_code overload a missing path throws nothing and counts as no directory; the
  // opening below then reports why it failed.
  if (std::filesystem::is_directory(path, ec)) {
    throw RecordingError(path + ": cannot open the recording: " + std::strerror(EISDIR), 0);
  }
  errno = 0;
  // Binary mode leaves the line ends alone; Next strips the carriage returns itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw RecordingError(path + ": cannot open the recording: " + std::strerror(errno), 0);
  }
  return ParseRecording(in, path);
}

// An empty file gives an empty string, while one that cannot be opened or read gives nullopt;
// DataDigest feeds the two differently.
std::optional<std::string> DataFileBytes(const std::string& path) {
  // C's files rather than a stream: the page links no stream of its own.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string all;
  char block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) all.append(block, n);
  // fread returns 0 both at the end and on an error, so the error flag decides, and it must be
  // read before fclose ends the stream.
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return all;
}

// Each file is framed by its name, a zero byte, a presence flag and its length, so bytes moved
// from one file to the next change the digest. A missing file adds only the flag.
uint64_t DataDigest(const std::optional<std::string>& landscape) {
  Fnv h;
  for (const char* name : kDataFiles) {
    for (const char* c = name; *c; ++c) h.U8(static_cast<uint8_t>(*c));
    h.U8(0);
    // A landscape passed in stands for nqav2.ln2, so the digest matches a run with those bytes on
    // disk.
    const std::optional<std::string> file =
        landscape && std::string(name) == "nqav2.ln2" ? landscape : DataFileBytes(name);
    h.Flag(file.has_value());
    if (!file) continue;
    const std::string& bytes = *file;
    const uint64_t n = bytes.size();
    h.U32(static_cast<uint32_t>(n));
    h.U32(static_cast<uint32_t>(n >> 32));
    for (char c : bytes) h.U8(static_cast<uint8_t>(c));
  }
  return h.Value();
}

// The order and width of the fields are part of the recording format: adding, dropping or moving
// one changes the digests, and those in existing recordings no longer match.
uint64_t StateDigest(const Game& g) {
  Fnv h;
  h.U32(g.RandSeed);
  h.I32(g.Counter.load());
  h.I16(g.Screen.Left);
  h.Flag(g.AbortFlag.load());
  for (bool k : g.KeyState) h.Flag(k);
  for (bool k : g.OldKeys) h.Flag(k);

  const tDrom& d = g.Drom;
  h.Motion(d);
  h.I16(d.Angle);
  h.Ord(d.Direction);
  h.I16(d.AccelRate);
  h.I16(d.FlipRate);
  h.I16(d.Bombrate);
  h.I16(d.shootrate);
  h.I32(d.LastAccel);
  h.I32(d.LastFlip);
  h.I32(d.Lastbomb);
  h.I32(d.LastShoot);
  h.I16(d.MaxSpeed);
  h.I16(d.WheelHeight);
  h.I16(d.ControlTime);
  h.I16(d.Tilt);
  for (int i = 1; i <= MAXSMOKETRAIL; ++i) {
    h.I32(d.SmokeTrails[i].x);
    h.I32(d.SmokeTrails[i].y);
  }
  h.Ord(d.ControlState);
  h.I32(d.EngineSpeed);
  h.I16(d.SmokeColor);

  // The pools are used from slot 1, since FindFree returns 0 for a full pool.
  for (int i = 1; i <= MAXBULLET; ++i) {
    const tBullet& b = g.Bullet[i];
    h.Flag(b.Used);
    // A free slot counts by its flag alone. Its other fields may hold leftovers, for instance the
    // position Explode writes into a free bomb slot.
    if (!b.Used) continue;
    h.Motion(b);
    h.Ord(b.Owner);
    h.I16(b.Color);
    h.I16(b.Age);
    h.Ord(b.Kind);
  }
  for (int i = 1; i <= MAXBOMB; ++i) {
    const tBomb& b = g.Bomb[i];
    h.Flag(b.Used);
    if (!b.Used) continue;
    h.Motion(b);
    h.Ord(b.Owner);
    h.I16(b.Angle);
  }

  h.I16(g.UsedBuildings);
  // The count was fed as it is; the clamp only keeps the loop inside the array if the value is out
  // of range.
  const int used = std::clamp<int>(g.UsedBuildings, 0, MAXBUILDING);
  for (int i = 1; i <= used; ++i) {
    const tBuilding& b = g.Building[i];
    h.Sprite(b);
    h.I16(b.Health);
    h.Ord(b.Kind);
    h.Ord(b.Owner);
    h.I32(b.LastShot);
    h.I16(b.ShootRate);
    h.I16(b.ShootSpeed);
  }

  // Craters lower the ground in this table, so a bomb that lands elsewhere shows up here even
  // after its shrapnel is gone.
  h.Table(g.HeightTable, WORLDWIDTH);
  h.Table(g.WaterTable, WORLDWIDTH);
  // The page's pixels count too, so a difference in drawing alone changes the digest.
  h.Table(g.VPage, PAGESIZE);
  return h.Value();
}

}  // namespace qav

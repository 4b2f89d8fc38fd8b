#include "recording.h"

#include <algorithm>
#include <fstream>

#include "main.h"

namespace qav {

namespace {

constexpr char kMagic[] = "QAV9J recording";
constexpr char kHex[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string HexByte(uint8_t b) { return {kHex[b >> 4], kHex[b & 15]}; }

// A line as shown in a message: cut short, and with its odd bytes escaped like an argument.
std::string Shown(const std::string& text) {
  constexpr size_t kMax = 40;
  std::string q = QuoteArg(text.size() > kMax ? text.substr(0, kMax) : text);
  if (text.size() > kMax) q.insert(q.size() - 1, "...");
  return q;
}

std::vector<std::string> SplitSpaces(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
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
  if (t.empty() || t.size() > 20) return false;
  uint64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
    if (v > max) return false;
  }
  out = v;
  return true;
}

class Parser {
 public:
  Parser(std::istream& in, const std::string& name) : in_(in), name_(name) {}

  Recording Parse() {
    Recording r;
    if (!Next()) throw Missing("the file is empty, not a QAV9J recording");
    ParseMagic();
    if (!Next()) throw Missing("the file ends before its args line");
    r.args = ParseArgs();
    if (!Next()) throw Missing("the file ends before its time line");
    r.time = ParseTime();
    int endLine = 0, lookLine = 0;
    while (Next()) {
      const std::vector<std::string> f = SplitSpaces(line_);
      if (endLine != 0) {
        if (f[0] == "end") throw Fail("a second end line (the first is line " + Num(endLine) + ")");
        throw Fail("a line after the end line (line " + Num(endLine) + ")");
      }
      if (line_.empty()) throw Fail("an empty line");
      for (const std::string& field : f) {
        if (field.empty()) throw Fail("fields are separated by single spaces: " + Shown(line_));
      }
      if (f[0] == "look") {
        if (!r.waits.empty() || lookLine != 0 || f.size() != 2 || f[1] != "day")
          throw Fail("\"look day\" comes once, right after the time line: " + Shown(line_));
        r.daylight = true;
        lookLine = number_;
      } else if (f[0] == "w") {
        r.waits.push_back(ParseWait(f));
      } else if (f[0] == "end") {
        ParseEnd(f, r);
        endLine = number_;
      } else {
        throw Fail("expected a wait \"w MS TICKS [BYTE...]\" or \"end FRAMES DIGEST\", found " +
                   Shown(line_));
      }
    }
    if (in_.bad()) throw RecordingError(name_ + ": read error", 0);
    if (endLine == 0) throw Missing("the file ends without its end line (cut short?)");
    return r;
  }

 private:
  bool Next() {
    if (!std::getline(in_, line_)) return false;
    ++number_;
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
  }

  static std::string Num(uint64_t n) { return std::to_string(n); }

  RecordingError Fail(const std::string& why) const {
    return RecordingError(name_ + ":" + Num(number_) + ": " + why, number_);
  }

  // The line that should come next is not there (or the stream failed).
  RecordingError Missing(const std::string& why) {
    if (in_.bad()) return RecordingError(name_ + ": read error", 0);
    ++number_;
    return Fail(why);
  }

  void ParseMagic() {
    const std::string prefix = std::string(kMagic) + " ";
    uint64_t version = 0;
    if (line_.compare(0, prefix.size(), prefix) != 0 ||
        !ParseDecimal(line_.substr(prefix.size()), 0xFFFFFFFFull, version)) {
      throw Fail("not a QAV9J recording: the first line is " + Shown(line_) + ", not \"" + kMagic +
                 " " + Num(kRecordingVersion) + "\"");
    }
    if (version != static_cast<uint64_t>(kRecordingVersion)) {
      throw Fail("recording version " + Num(version) + " is not supported (this program reads " +
                 "version " + Num(kRecordingVersion) + ")");
    }
  }

  std::vector<std::string> ParseArgs() {
    if (line_.compare(0, 4, "args") != 0 || (line_.size() > 4 && line_[4] != ' ')) {
      throw Fail("expected the args line \"args \\\"ARG\\\"...\", found " + Shown(line_));
    }
    std::vector<std::string> args;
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
          const auto u = static_cast<unsigned char>(c);
          if (u < 0x20 || u >= 0x7f) {
            throw Fail("argument " + Num(args.size() + 1) + " holds byte 0x" + HexByte(u) +
                       " unescaped (write \\x" + HexByte(u) + ")");
          }
          arg += c;
          continue;
        }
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

  RecordedWait ParseWait(const std::vector<std::string>& f) {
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

  void ParseEnd(const std::vector<std::string>& f, Recording& r) {
    if (f.size() != 3) throw Fail("expected \"end FRAMES DIGEST\", found " + Shown(line_));
    uint64_t frames = 0;
    if (!ParseDecimal(f[1], 0xFFFFFFFFull, frames) || frames == 0) {
      throw Fail("frames " + Shown(f[1]) + " is not a number from 1 to 4294967295");
    }
    const std::string& d = f[2];
    if (d.size() != 16 ||
        !std::all_of(d.begin(), d.end(), [](char c) { return HexValue(c) >= 0; })) {
      throw Fail("digest " + Shown(d) + " is not 16 hex digits");
    }
    uint64_t digest = 0;
    for (char c : d) digest = digest << 4 | static_cast<uint64_t>(HexValue(c));
    r.frames = static_cast<uint32_t>(frames);
    r.digest = digest;
  }

  std::istream& in_;
  const std::string& name_;
  std::string line_;
  int number_ = 0;
};

// FNV-1a, 64 bits, fed fixed-width little-endian values.
class Fnv {
 public:
  void U8(uint8_t b) {
    h_ ^= b;
    h_ *= 1099511628211ull;
  }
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
  template <typename E>
  void Ord(E e) {
    U8(static_cast<uint8_t>(e));
  }
  void Table(const uint8_t* p, size_t n) {
    Flag(p != nullptr);
    if (!p) return;
    for (size_t i = 0; i < n; ++i) U8(p[i]);
  }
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
  for (int i = 15; i >= 0; --i, digest >>= 4) s[static_cast<size_t>(i)] = kHex[digest & 15];
  return s;
}

void RecordingWriter::Start(const std::vector<std::string>& args, const TimeOfDay& time,
                            bool daylight) {
  if (stage_ != Stage::New) throw std::logic_error("RecordingWriter::Start called twice");
  std::string text = std::string(kMagic) + " " + std::to_string(kRecordingVersion) + "\nargs";
  for (const std::string& a : args) text += " " + QuoteArg(a);
  text += "\ntime " + std::to_string(time.hours) + " " + std::to_string(time.minutes) + " " +
          std::to_string(time.seconds) + " " + std::to_string(time.hundredths) + "\n";
  if (daylight) text += "look day\n";
  out_ << text;
  stage_ = Stage::Waits;
}

void RecordingWriter::Wait(const RecordedWait& wait) {
  if (stage_ != Stage::Waits) throw std::logic_error("RecordingWriter::Wait outside the waits");
  if (wait.keys.size() > kMaxKeysPerWait) {
    throw std::logic_error("RecordingWriter::Wait: " + std::to_string(wait.keys.size()) +
                           " key bytes in one wait (at most 255)");
  }
  std::string text = "w " + std::to_string(wait.ms) + " " + std::to_string(wait.ticks);
  for (uint8_t b : wait.keys) text += " " + HexByte(b);
  out_ << text << '\n';
}

void RecordingWriter::End(uint32_t frames, uint64_t digest) {
  if (stage_ != Stage::Waits) throw std::logic_error("RecordingWriter::End outside the waits");
  if (frames == 0) throw std::logic_error("RecordingWriter::End: a game plays at least 1 frame");
  out_ << "end " << frames << ' ' << DigestHex(digest) << '\n' << std::flush;
  stage_ = Stage::Ended;
}

void WriteRecording(std::ostream& out, const Recording& r) {
  RecordingWriter w(out);
  w.Start(r.args, r.time, r.daylight);
  for (const RecordedWait& wait : r.waits) w.Wait(wait);
  w.End(r.frames, r.digest);
}

Recording ParseRecording(std::istream& in, const std::string& name) {
  return Parser(in, name).Parse();
}

Recording LoadRecording(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecordingError(path + ": cannot open the recording", 0);
  return ParseRecording(in, path);
}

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

  for (int i = 1; i <= MAXBULLET; ++i) {
    const tBullet& b = g.Bullet[i];
    h.Flag(b.Used);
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

  h.Table(g.HeightTable, WORLDWIDTH);
  h.Table(g.WaterTable, WORLDWIDTH);
  h.Table(g.VPage, PAGESIZE);
  return h.Value();
}

}  // namespace qav

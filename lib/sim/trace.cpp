/*
 * Turns the game's state at a shown frame into one line of JSON and writes it to the trace's
 * stream. TraceLine builds the text in a single string, which the Json helpers and direct appends
 * of brackets both extend, so the order of the statements is the order of the output. FrameShown
 * has the whole line before it writes, so a failed digest leaves no partial line behind.
 */
#include "trace.h"

#include <algorithm>
#include <cerrno>

#include "digest.h"
#include "exit_codes.h"
#include "runerror.h"

namespace qav::sim {

namespace {

// Appends members to a string it doesn't own, with a comma before every key but its first. Keys
// and string values go in unescaped, so they must hold no quotes, backslashes or control
// characters.
class Json {
 public:
  explicit Json(std::string& out) : out_(out) {}
  void Key(const char* k) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += k;
    out_ += "\":";
  }
  template <typename T>
  void Num(const char* k, T v) {
    Key(k);
    out_ += std::to_string(v);
  }
  template <typename E>
  void Ord(const char* k, E v) {
    Num(k, static_cast<int>(v));
  }
  void Str(const char* k, const std::string& v) {
    Key(k);
    out_ += '"' + v + '"';
  }

 private:
  std::string& out_;
  bool first_ = true;
};

// A null buffer gives an empty string, so its key still appears in the line.
std::string HashOf(const uint8_t* p, size_t n) { return p ? Sha256Hex(p, n) : std::string(); }

}  // namespace

std::string TraceLine(const Game& g, uint32_t frame) {
  std::string s = "{";
  Json j(s);
  j.Num("frame", frame);
  j.Num("Counter", g.Counter.load());
  j.Num("RandSeed", g.RandSeed);
  j.Num("Left", g.Screen.Left);

  const tDrom& d = g.Drom;
  j.Key("Drom");
  s += '{';
  {
    // The nested object needs its own first-key state: "MapX" gets no comma, while j still puts
    // one before "bullets".
    Json k(s);
    k.Num("MapX", d.MapX);
    k.Num("Mapy", d.Mapy);
    k.Num("XSpeed", d.XSpeed);
    k.Num("YSpeed", d.YSpeed);
    k.Num("ScreenX", d.ScreenX);
    k.Num("Screeny", d.Screeny);
    k.Num("Angle", d.Angle);
    k.Ord("Direction", d.Direction);
    k.Ord("ControlState", d.ControlState);
    k.Num("EngineSpeed", d.EngineSpeed);
    k.Num("ControlTime", d.ControlTime);
    k.Num("Tilt", d.Tilt);
    k.Num("SmokeColor", d.SmokeColor);
    k.Num("LastShoot", d.LastShoot);
    k.Num("Lastbomb", d.Lastbomb);
    k.Num("LastFlip", d.LastFlip);
  }
  s += '}';

  int bullets = 0, bombs = 0;
  for (int i = 1; i <= MAXBULLET; ++i) bullets += g.Bullet[i].Used;
  for (int i = 1; i <= MAXBOMB; ++i) bombs += g.Bomb[i].Used;
  j.Num("bullets", bullets);
  j.Num("bombs", bombs);

  // A count outside the table is shown as far as the table goes.
  const int used = std::clamp<int>(g.UsedBuildings, 0, MAXBUILDING);
  // One pass fills both arrays, so equal positions describe the same building; with none used,
  // both are "[]".
  std::string kinds = "[", ys = "[";
  for (int i = 1; i <= used; ++i) {
    if (i > 1) {
      kinds += ',';
      ys += ',';
    }
    kinds += std::to_string(static_cast<int>(g.Building[i].Kind));
    ys += std::to_string(g.Building[i].Mapy);
  }
  j.Key("kinds");
  s += kinds + ']';
  j.Key("ys");
  s += ys + ']';

  j.Str("ground", HashOf(g.HeightTable, WORLDWIDTH));
  j.Str("page", HashOf(g.VPage, PAGESIZE));
  j.Num("bops", g.BopCount);
  s += '}';
  return s;
}

void TraceWriter::FrameShown(Game& g, uint32_t frame) {
  // The reason is kept now: the rest of the run may change errno.
  const bool wasGood = out_.good();
  std::string line;
  try {
    line = TraceLine(g, frame);
  } catch (const DigestError& e) {
    digestFailure_ = e.what();
    throw ProgramExit(qavlib::kExitDigest);
  }
  // Cleared so that an older error isn't taken for this write's.
  errno = 0;
  out_ << line << '\n';
  if (flushEachLine_) out_.flush();
  // Only the step from good to failed is recorded, so later lines can't replace the first errno.
  if (wasGood && !out_) traceErrno_ = errno;
}

}  // namespace qav::sim

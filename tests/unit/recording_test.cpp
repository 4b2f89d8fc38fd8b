// Recordings of play: the text format written and read back, the errors of damaged files, and
// the digest of the state that decides the rest of a game.
#include "recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "landscape.h"
#include "main.h"
#include "platform_headless.h"
#include "vga.h"

namespace qav {
namespace {

// The recording's text, which the stream form writes too.
std::string Written(const Recording& r) {
  // The string is built through the stream overload and then checked against RecordingText, so a
  // test that uses Written covers both writers at once.
  std::ostringstream out;
  WriteRecording(out, r);
  // EXPECT rather than ASSERT, because GoogleTest's fatal macros need a function that returns
  // void. A mismatch is reported and the caller still gets the stream's text.
  EXPECT_EQ(out.str(), RecordingText(r));
  return out.str();
}

// Compares field by field with EXPECT, so one run reports all the fields that differ. A field
// added to Recording needs a line here too, or the round trips below would pass even if it were
// lost.
void ExpectSame(const Recording& a, const Recording& b) {
  EXPECT_EQ(a.version, b.version);
  EXPECT_EQ(a.args, b.args);
  EXPECT_EQ(a.time.hours, b.time.hours);
  EXPECT_EQ(a.time.minutes, b.time.minutes);
  EXPECT_EQ(a.time.seconds, b.time.seconds);
  EXPECT_EQ(a.time.hundredths, b.time.hundredths);
  EXPECT_EQ(a.waits, b.waits);
  EXPECT_EQ(a.frames, b.frames);
  EXPECT_EQ(a.digest, b.digest);
  EXPECT_EQ(a.daylight, b.daylight);
  EXPECT_EQ(a.dataDigest, b.dataDigest);
  EXPECT_EQ(a.landscape, b.landscape);
  EXPECT_EQ(a.checkpoints, b.checkpoints);
  EXPECT_EQ(a.error, b.error);
}

// The text read, as the stream form reads it too.
Recording Parsed(const std::string& text) {
  // For damaged text the RecordingError leaves from this call, before the stream form is tried.
  // The name "rec.txt" is what the messages begin with, and the table of damaged files relies on
  // it.
  const Recording r = ParseRecordingText(text, "rec.txt");
  std::istringstream in(text);
  ExpectSame(ParseRecording(in, "rec.txt"), r);
  return r;
}

// ---------------------------------------------------------------- the format

// The sample at the top of recording.h, read as written there.
TEST(RecordingFormat, ReadsTheDocumentedSample) {
  // The version is not set, so the comparison with the parsed text also requires a default
  // Recording to be version 2, as the sample's first line says.
  Recording r;
  r.args = {"-1", "two words", "", "say \"hi\"", std::string("\\ \x01\xff")};
  r.time = {12, 34, 56, 78};
  r.dataDigest = 0x5e1f00aa3c2b9d17ull;
  r.waits = {{30, 2, {}}, {30, 1, {0x48}}, {100, 2, {0xC8, 0x01}}};
  // The file has its "c" line between the second and third waits, but a Recording holds waits and
  // checkpoints in separate lists, so where a checkpoint stood among the waits is not part of this
  // comparison.
  r.checkpoints = {{100, 0x0d5e6f7a8b9c1d2eull}};
  r.frames = 3;
  r.digest = 0x9a0c51b2f3e4d5c6ull;
  const std::string sample =
      "QAV9J recording 2\n"
      "args \"-1\" \"two words\" \"\" \"say \\\"hi\\\"\" \"\\\\ \\x01\\xff\"\n"
      "time 12 34 56 78\n"
      "data 5e1f00aa3c2b9d17\n"
      "w 30 2\n"
      "w 30 1 48\n"
      "c 100 0d5e6f7a8b9c1d2e\n"
      "w 100 2 c8 01\n"
      "end 3 9a0c51b2f3e4d5c6\n";
  // The sample's three frames are too few for its checkpoint of frame 100, which a reader
  // refuses; with the end of a longer game it reads as written.
  const std::string text = sample.substr(0, sample.rfind("end ")) + "end 101 9a0c51b2f3e4d5c6\n";
  r.frames = 101;
  ExpectSame(Parsed(text), r);
  EXPECT_THROW(Parsed(sample), RecordingError);
}

// Version 1, which recordings made before version 2 hold, is still read and written.
TEST(RecordingFormat, WritesTheVersion1Sample) {
  Recording r;
  // The version has to be set by hand here. Version 1 has no data, checkpoint or fail line, so
  // those fields keep their defaults in r and must come back from the reader with the same values.
  r.version = 1;
  r.args = {"-1", "two words", "", "say \"hi\"", std::string("\\ \x01\xff")};
  r.time = {12, 34, 56, 78};
  r.waits = {{30, 2, {}}, {30, 1, {0x48}}, {100, 2, {0xC8, 0x01}}};
  r.frames = 3;
  r.digest = 0x9a0c51b2f3e4d5c6ull;
  const std::string text =
      "QAV9J recording 1\n"
      "args \"-1\" \"two words\" \"\" \"say \\\"hi\\\"\" \"\\\\ \\x01\\xff\"\n"
      "time 12 34 56 78\n"
      "w 30 2\n"
      "w 30 1 48\n"
      "w 100 2 c8 01\n"
      "end 3 9a0c51b2f3e4d5c6\n";
  EXPECT_EQ(Written(r), text);
  ExpectSame(Parsed(text), r);
}

// The arguments are chosen for what a quoting scheme could confuse. "\\x41", for example, is the
// four characters \x41 and must come back as those, not as the letter A. The string with a zero
// byte needs its length of 10 given, because the constructor would otherwise stop after "nul".
TEST(RecordingFormat, OddArgumentsSurviveTheRoundTrip) {
  std::string everyByte;
  // Starts at 1; byte 0 is covered by the "nul\0inside" argument below.
  for (int b = 1; b < 256; ++b) everyByte += static_cast<char>(b);
  Recording r;
  r.version = 1;
  r.args = {"",
            " ",
            "two  spaces ",
            "\"",
            "\\",
            "\\\"",
            "\\x41",
            "caf\xc3\xa9 \xe2\x82\xac",
            std::string("nul\0inside", 10),
            "\t\r\n\x7f",
            everyByte};
  r.time = {23, 59, 59, 99};
  // The ends of the 32-bit range for milliseconds and ticks: 4294967295 is 2^32 - 1, and one more
  // is refused on reading (see MsTooLarge below).
  r.waits = {{0, 0, {}}, {4294967295u, 4294967295u, {0x00, 0xFF, 0xE0}}};
  // The longest key list that a wait may hold. The writer test below shows that one byte more is
  // refused.
  r.waits.push_back({30, 1, std::vector<uint8_t>(kMaxKeysPerWait, 0x39)});
  r.frames = 4294967295u;
  r.digest = 0;
  // The seven line ends counted next are the format line, args, time, the three waits and the end
  // line. There is no look line, as daylight is left unset.
  const std::string text = Written(r);
  // One line per item: the escapes leave no line end or odd byte inside one.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 7) << text;
  // The loop variable is unsigned so that a failure prints an odd byte as its value from 0 to 255
  // rather than as a negative number.
  for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
  ExpectSame(Parsed(text), r);
}

TEST(RecordingFormat, NoArgumentsAndLineEndsWithCarriageReturns) {
  // The text is given by hand because it holds what the reader takes beyond the writer's own form:
  // carriage returns before the line ends and hex digits in capitals. A bare "args" means no
  // arguments at all, unlike args "", which is one empty argument.
  const Recording r = Parsed(
      "QAV9J recording 1\r\nargs\r\ntime 0 0 0 0\r\nw 30 0 aB\r\n"
      "end 1 FFFFFFFFFFFFFFFF\r\n");
  EXPECT_TRUE(r.args.empty());
  // Fatal, since the next line indexes the first wait.
  ASSERT_EQ(r.waits.size(), 1u);
  EXPECT_EQ(r.waits[0].keys, std::vector<uint8_t>{0xAB});
  EXPECT_EQ(r.digest, ~0ull);
}

TEST(RecordingFormat, TheDayLookHasItsLine) {
  Recording r;
  r.version = 1;
  r.args = {"5"};
  r.time = {1, 2, 3, 4};
  r.daylight = true;
  r.waits = {{30, 1, {0x48}}};
  r.frames = 1;
  r.digest = 42;
  std::ostringstream out;
  WriteRecording(out, r);
  // The search string starts and ends with a line end and spans three lines, so it fixes the place
  // of "look day" as well as its words: after the time and before the first wait.
  EXPECT_NE(out.str().find("\ntime 1 2 3 4\nlook day\nw 30 1 48\n"), std::string::npos)
      << out.str();
  // Read back, the line gives true, and a file without the line gives false.
  EXPECT_TRUE(Parsed(out.str()).daylight);
  EXPECT_FALSE(Parsed("QAV9J recording 1\nargs\ntime 1 2 3 4\nend 1 0000000000000001\n").daylight);
}

// The writer takes one Start, then waits, then one End. A call out of that order, or an item
// outside the reader's limits, throws std::logic_error.
TEST(RecordingFormat, WriterRefusesWhatNoReaderWouldTake) {
  std::string out;
  RecordingWriter w(out);
  // Refused because Start has not been called yet.
  EXPECT_THROW(w.Wait({30, 0, {}}), std::logic_error);
  w.Start(Recording{});
  EXPECT_THROW(w.Start(Recording{}), std::logic_error);
  const std::string before = out;
  EXPECT_THROW(w.Wait({30, 0, std::vector<uint8_t>(kMaxKeysPerWait + 1, 1)}), std::logic_error);
  // A normal end needs at least one frame, and the reader refuses "end 0" in the same way.
  EXPECT_THROW(w.End(0, 0), std::logic_error);
  EXPECT_EQ(out, before);  // nothing of a refused item is written
  // The refusals above leave the writer open, so a proper end still goes through. From here on it
  // is closed to waits and to a second end.
  w.End(1, 0);
  EXPECT_THROW(w.Wait({30, 0, {}}), std::logic_error);
  EXPECT_THROW(w.End(1, 0), std::logic_error);
  // After all the refused calls the text is still a whole recording: the head of a default
  // Recording and an end line, with no waits between them.
  EXPECT_NO_THROW(Parsed(out));
}

// Every item of version 2 survives the round trip: a landscape of every byte over several lines,
// checkpoints, and the error end.
TEST(RecordingFormat, Version2ItemsSurviveTheRoundTrip) {
  std::string land;
  // 64 * 3 + 5 = 197 bytes, which fill three "l" lines of 64 bytes and a last one of 5. As 37 is
  // odd, i * 37 does not repeat modulo 256 within these steps, so bytes lost or out of place would
  // show. The first byte is 0, hence the "l 00" looked for below.
  for (int i = 0; i < 64 * 3 + 5; ++i) land += static_cast<char>(i * 37);
  // Both ways for a recording to finish: an "end" line after a normal game, then a "fail" line
  // after a run-time error.
  for (const bool failed : {false, true}) {
    Recording r;
    r.args = {"-1"};
    r.time = {1, 2, 3, 4};
    r.daylight = true;
    r.dataDigest = ~0ull;
    r.landscape = land;
    r.waits = {{30, 1, {0x48}}, {30, 0, {}}, {30, 2, {0x01}}};
    r.checkpoints = {{0, 7}, {100, 8}, {200, 9}};
    // Both frame counts lie above the last checkpoint, that of frame 200, since a reader refuses a
    // checkpoint beyond the recording's frames.
    r.frames = failed ? 201 : 300;
    r.digest = 0x1234;
    // An error of 0 stands for a normal end and gives the "end" line. A nonzero one gives "fail"
    // with the error first, then the frames and the digest.
    r.error = failed ? 201 : 0;
    const std::string text = Written(r);
    EXPECT_NE(text.find("\nland 197\nl 00"), std::string::npos) << text;
    EXPECT_NE(text.find(failed ? "\nfail 201 201 0000000000001234\n" : "\nend 300 "),
              std::string::npos)
        << text;
    for (unsigned char c : text) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << int(c);
    ExpectSame(Parsed(text), r);
  }
  // A run-time error may stop the game before its first frame is shown.
  EXPECT_EQ(Parsed("QAV9J recording 2\nargs\ntime 1 2 3 4\ndata 0000000000000001\n"
                   "fail 203 0 0000000000000002\n")
                .error,
            203);
}

TEST(RecordingFormat, TheWriterKeepsEachVersionsItems) {
  std::string out;
  // The three writers of this test share one string. Its text is not read back; just the refusals
  // count here.
  RecordingWriter v1(out);
  Recording head;
  head.version = 1;
  v1.Start(head);
  EXPECT_THROW(v1.Checkpoint(100, 1), std::logic_error);
  EXPECT_THROW(v1.Fail(2, 1, 1), std::logic_error);
  // A landscape belongs to version 2, so with a version 1 head Start itself refuses it. A fresh
  // writer is needed, as v1 has been started already.
  head.landscape = "x";
  RecordingWriter refused(out);
  EXPECT_THROW(refused.Start(head), std::logic_error);
  RecordingWriter v2(out);
  v2.Start(Recording{});
  v2.Checkpoint(100, 1);
  // The same frame twice is refused too, so frame numbers must rise strictly.
  EXPECT_THROW(v2.Checkpoint(100, 1), std::logic_error);  // they rise
  // Run-time errors go from 1 to 255. 0 and 256 are the nearest values outside, and the reader
  // keeps the same limits (FailZero and FailTooLarge below).
  EXPECT_THROW(v2.Fail(0, 1, 1), std::logic_error);
  EXPECT_THROW(v2.Fail(256, 1, 1), std::logic_error);
}

// The width is fixed, so small digests keep their leading zeros. The reader relies on it and
// refuses a digest of any other length.
TEST(RecordingFormat, DigestHexIsSixteenLowercaseDigits) {
  EXPECT_EQ(DigestHex(0), "0000000000000000");
  EXPECT_EQ(DigestHex(0x0123456789ABCDEFull), "0123456789abcdef");
}

struct Damaged {
  // Becomes the last part of the test's name, so it must be unique within the table and made of
  // letters, digits or underscores, as GoogleTest demands.
  const char* name;
  std::string text;
  int line;
  const char* reason;  // part of the message after "rec.txt:LINE: "
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of the structure's bytes.
void PrintTo(const Damaged& c, std::ostream* os) { *os << c.name; }

const std::string kHead = "QAV9J recording 1\nargs \"-1\"\ntime 1 2 3 4\n";
// It claims 2 frames, which the CheckpointAfterEnd case relies on: its checkpoint of frame 5 lies
// beyond them.
const std::string kEnd = "end 2 0123456789abcdef\n";
const std::string kHead2 = "QAV9J recording 2\nargs\ntime 1 2 3 4\ndata 0123456789abcdef\n";

std::string KeysLine(size_t n) {
  std::string line = "w 30 1";
  for (size_t k = 0; k < n; ++k) line += " 4d";
  return line + "\n";
}

class RecordingDamaged : public ::testing::TestWithParam<Damaged> {};

TEST_P(RecordingDamaged, NamesTheLineAndTheReason) {
  const Damaged& c = GetParam();
  try {
    // Any exception other than RecordingError is not caught below, and GoogleTest reports it as a
    // failure of the test.
    Parsed(c.text);
    FAIL() << "accepted";
  } catch (const RecordingError& e) {
    const std::string prefix = "rec.txt:" + std::to_string(c.line) + ": ";
    const std::string what = e.what();
    EXPECT_EQ(e.line(), c.line) << what;
    // rfind with position 0 can match at the very start alone, so this asks whether the message
    // begins with the prefix.
    EXPECT_EQ(what.rfind(prefix, 0), 0u) << what;
    // The search starts behind the prefix, so the file name or line number cannot stand in for the
    // reason.
    EXPECT_NE(what.find(c.reason, prefix.size()), std::string::npos) << what;
    // The message must stay on one line whatever the damaged text holds. Control bytes are shown
    // as escapes, as the MsControlByte case expects.
    EXPECT_EQ(what.find('\n'), std::string::npos) << what;
  }
}

// Several cases sit just past a limit. "land 65" needs 64 bytes, or 128 digits, on its first line,
// and LandLineShort gives 126. LandTooLarge is 1048576 + 1, and MsTooLarge is 2^32. In WrongMagic,
// substr(18) drops the 17 characters and the line end of kHead's first line, so that another can
// take its place. The lambda at the end names the tests after the cases.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordingDamaged,
    ::testing::Values(
        Damaged{"Empty", "", 1, "empty"},
        Damaged{"WrongMagic", "QAV9K recording 1\n" + kHead.substr(18) + kEnd, 1,
                "not a QAV9J recording"},
        Damaged{"KeyFile", "1 0x48\n", 1, "not a QAV9J recording"},
        Damaged{"NoVersion", "QAV9J recording\n", 1, "not a QAV9J recording"},
        Damaged{"NewerVersion", "QAV9J recording 3\nargs\ntime 1 2 3 4\n" + kEnd, 1,
                "version 3 is not supported"},
        Damaged{"VersionZero", "QAV9J recording 0\nargs\ntime 1 2 3 4\n" + kEnd, 1,
                "version 0 is not supported"},
        Damaged{"V1WithCheckpoint", kHead + "c 1 0123456789abcdef\n" + kEnd, 4, "expected a wait"},
        Damaged{"V1WithData", kHead + "data 0123456789abcdef\n" + kEnd, 4, "expected a wait"},
        Damaged{"V2WithoutData", "QAV9J recording 2\nargs\ntime 1 2 3 4\n" + kEnd, 4,
                "expected \"data DIGEST\""},
        Damaged{"V2CutBeforeData", "QAV9J recording 2\nargs\ntime 1 2 3 4\n", 4,
                "ends before its data line"},
        Damaged{"DataTwice", kHead2 + "data 0123456789abcdef\n" + kEnd, 5, "\"data\" comes once"},
        Damaged{"DataShort", "QAV9J recording 2\nargs\ntime 1 2 3 4\ndata 01\n" + kEnd, 4,
                "16 hex digits"},
        Damaged{"LookAfterData", kHead2 + "look day\n" + kEnd, 5, "look day"},
        Damaged{"LandAfterAWait", kHead2 + "w 30 1\nland 1\nl 00\n" + kEnd, 6,
                "\"land\" comes once, right after the data line"},
        Damaged{"LandZero", kHead2 + "land 0\n" + kEnd, 5, "SIZE from 1"},
        Damaged{"LandTooLarge", kHead2 + "land 1048577\n" + kEnd, 5, "SIZE from 1 to 1048576"},
        Damaged{"LandLineShort", kHead2 + "land 65\nl " + std::string(126, '0') + "\nl 00\n" + kEnd,
                6, "64 bytes in hex"},
        Damaged{"LandLineLong", kHead2 + "land 2\nl 000000\n" + kEnd, 6, "2 bytes in hex"},
        Damaged{"LandNotHex", kHead2 + "land 1\nl 0g\n" + kEnd, 6, "not two hex digits"},
        Damaged{"LandCut", kHead2 + "land 2\n", 6, "ends inside the landscape"},
        Damaged{"CheckpointsFall",
                kHead2 + "c 200 0123456789abcdef\nc 100 0123456789abcdef\n" + kEnd, 6,
                "checkpoint of frame 100 after that of frame 200"},
        Damaged{"CheckpointShort", kHead2 + "c 100\n" + kEnd, 5, "c FRAME DIGEST"},
        Damaged{"CheckpointAfterEnd", kHead2 + "c 5 0123456789abcdef\n" + kEnd, 6,
                "2 frames, but a checkpoint of frame 5 came before"},
        Damaged{"FailZero", kHead2 + "fail 0 1 0123456789abcdef\n", 5,
                "run-time error \"0\" is not a number from 1 to 255"},
        Damaged{"FailTooLarge", kHead2 + "fail 256 1 0123456789abcdef\n", 5, "from 1 to 255"},
        Damaged{"FailShort", kHead2 + "fail 2 1\n", 5, "fail ERROR FRAMES DIGEST"},
        Damaged{"V1WithFail", kHead + "fail 2 1 0123456789abcdef\n", 4, "expected a wait"},
        Damaged{"FailThenEnd", kHead2 + "fail 2 1 0123456789abcdef\n" + kEnd, 6,
                "a second end line"},
        Damaged{"OnlyMagic", "QAV9J recording 1\n", 2, "ends before its args line"},
        Damaged{"LookAfterAWait", kHead + "w 30 1\nlook day\n" + kEnd, 5, "look day"},
        Damaged{"LookNight", kHead + "look night\n" + kEnd, 4, "look day"},
        Damaged{"ArgsMissing", "QAV9J recording 1\ntime 1 2 3 4\n" + kEnd, 2, "args line"},
        Damaged{"ArgUnquoted", "QAV9J recording 1\nargs -1\ntime 1 2 3 4\n" + kEnd, 2,
                "argument 1 must follow a single space in double quotes"},
        Damaged{"ArgUnclosed", "QAV9J recording 1\nargs \"a\" \"b\ntime 1 2 3 4\n" + kEnd, 2,
                "argument 2 has no closing quote"},
        Damaged{"ArgsRunTogether", "QAV9J recording 1\nargs \"a\"\"b\"\ntime 1 2 3 4\n" + kEnd, 2,
                "argument 2 must follow a single space"},
        Damaged{"ArgBadEscape", "QAV9J recording 1\nargs \"a\\n\"\ntime 1 2 3 4\n" + kEnd, 2,
                "argument 1 has a bad escape"},
        Damaged{"ArgShortHex", "QAV9J recording 1\nargs \"\\x4\"\ntime 1 2 3 4\n" + kEnd, 2,
                "bad escape"},
        Damaged{"ArgRawTab", "QAV9J recording 1\nargs \"a\tb\"\ntime 1 2 3 4\n" + kEnd, 2,
                "byte 0x09 unescaped"},
        Damaged{"TimeMissing", "QAV9J recording 1\nargs\n", 3, "ends before its time line"},
        Damaged{"TimeShort", "QAV9J recording 1\nargs\ntime 1 2 3\n" + kEnd, 3, "time line"},
        Damaged{"HourTooLarge", "QAV9J recording 1\nargs\ntime 24 0 0 0\n" + kEnd, 3,
                "hours \"24\" is not a number from 0 to 23"},
        Damaged{"HundredthsWord", "QAV9J recording 1\nargs\ntime 1 2 3 x\n" + kEnd, 3,
                "hundredths \"x\""},
        Damaged{"MsNotANumber", kHead + "w 3O 1\n" + kEnd, 4, "milliseconds \"3O\""},
        Damaged{"MsControlByte", kHead + "w 3\x01 1\n" + kEnd, 4, "milliseconds \"3\\x01\""},
        Damaged{"MsNegative", kHead + "w -30 1\n" + kEnd, 4, "milliseconds \"-30\""},
        Damaged{"MsTooLarge", kHead + "w 4294967296 1\n" + kEnd, 4,
                "milliseconds \"4294967296\" is not a number from 0 to 4294967295"},
        Damaged{"TicksMissing", kHead + "w 30 1\nw 30\n" + kEnd, 5, "a wait needs"},
        Damaged{"TicksHex", kHead + "w 30 0x1\n" + kEnd, 4, "ticks \"0x1\""},
        Damaged{"KeyOneDigit", kHead + "w 30 1 48 8\n" + kEnd, 4, "key byte 2 \"8\""},
        Damaged{"KeyThreeDigits", kHead + "w 30 1 148\n" + kEnd, 4, "key byte 1 \"148\""},
        Damaged{"KeyNotHex", kHead + "w 30 1 4g\n" + kEnd, 4, "\"4g\" is not two hex digits"},
        Damaged{"KeysOver255", kHead + KeysLine(255) + KeysLine(256) + kEnd, 5,
                "256 key bytes (at most 255)"},
        Damaged{"DoubleSpace", kHead + "w 30  1\n" + kEnd, 4, "single spaces"},
        Damaged{"TrailingSpace", kHead + "w 30 1 \n" + kEnd, 4, "single spaces"},
        Damaged{"EmptyLine", kHead + "w 30 1\n\nw 30 1\n" + kEnd, 5, "an empty line"},
        Damaged{"UnknownLine", kHead + "wait 30 1\n" + kEnd, 4, "expected a wait"},
        Damaged{"NoEnd", kHead + "w 30 1\nw 30 0\n", 6, "ends without its end line"},
        Damaged{"CutInsideTheEnd", kHead + "w 30 1\nend 2 0123", 5, "digest \"0123\""},
        Damaged{"EndFramesZero", kHead + "end 0 0123456789abcdef\n", 4,
                "frames \"0\" is not a number from 1"},
        Damaged{"EndDigestLong", kHead + "end 2 0123456789abcdef0\n", 4, "16 hex digits"},
        Damaged{"EndExtraField", kHead + "end 2 0123456789abcdef x\n", 4, "end FRAMES DIGEST"},
        Damaged{"EndTwice", kHead + "w 30 1\n" + kEnd + kEnd, 6,
                "a second end line (the first is line 5)"},
        Damaged{"WaitAfterEnd", kHead + kEnd + "w 30 1\n", 5, "a line after the end line (line 4)"},
        Damaged{"BlankAfterEnd", kHead + kEnd + "\n", 5, "a line after the end line"}),
    [](const auto& info) { return info.param.name; });

TEST(RecordingFile, MissingFileIsAnErrorNamingIt) {
  try {
    // No line has been read when opening fails, so line() is 0 and the message has the path
    // without a line number. The words after the last colon are the system's text for the error.
    LoadRecording("/nonexistent/rec.txt");
    FAIL() << "loaded";
  } catch (const RecordingError& e) {
    EXPECT_EQ(std::string(e.what()),
              "/nonexistent/rec.txt: cannot open the recording: No such file or directory");
    EXPECT_EQ(e.line(), 0);
  }
}

// ---------------------------------------------------------------- the state digest

// A game in play as far as the digest sees it: tables, a page, buildings, a few projectiles.
struct DigestGame {
  // Must be declared before g, which is built from it. Members are destroyed in reverse order, so
  // the game also goes before its platform.
  HeadlessPlatform plat;
  std::unique_ptr<Game> g = std::make_unique<Game>(plat);

  // Nothing here may vary between runs: the tests compare two games built this way, and
  // StateDigest.FixedValueOfAFixedState expects one exact digest of it. The allocations come first
  // because the loops write into their blocks.
  DigestGame() {
    AllocHeightTable(*g);
    AllocPage(*g, g->VPage);
    for (int i = 0; i < WORLDWIDTH; ++i) {
      // Heights run from 150 to 156 and water from 199 down to 197, so neighbouring entries differ
      // and a table read from the wrong place would show.
      g->HeightTable[i] = static_cast<uint8_t>(150 + i % 7);
      g->WaterTable[i] = static_cast<uint8_t>(199 - i % 3);
    }
    for (int i = 0; i < PAGESIZE; ++i) g->VPage[i] = static_cast<uint8_t>(i * 7);
    g->RandSeed = 1234;
    g->Counter = 55;
    g->Screen.Left = 960;
    g->Drom.MapX = 108000;
    g->Drom.Mapy = 15000;
    g->Drom.Angle = 3;
    g->Drom.EngineSpeed = 350;
    // Buildings are numbered from 1. 1 to 3 are in use here, and the case BuildingNotInUse relies
    // on number 4 being free.
    g->UsedBuildings = 3;
    for (int i = 1; i <= 3; ++i) {
      g->Building[i].MapX = 50000 * i;
      g->Building[i].Health = 10;
      g->Building[i].Kind = tBuildingKind::Hangar;
    }
    // Bullet 5 and bomb 2 are the slots in use that the cases below alter. Bullet 6 and bomb 3
    // stay free for the cases that expect no effect.
    g->Bullet[5].Used = true;
    g->Bullet[5].MapX = 120000;
    g->Bomb[2].Used = true;
    g->Bomb[2].Angle = 9;
  }
};

struct StatePiece {
  const char* name;
  // Runs on one of two equal games. For DigestSees it has to leave a value that differs from the
  // one DigestGame set, such as bomb 2's angle going from 9 to 10.
  std::function<void(Game&)> change;
};
void PrintTo(const StatePiece& c, std::ostream* os) { *os << c.name; }

class DigestSees : public ::testing::TestWithParam<StatePiece> {};

TEST_P(DigestSees, AChangeOfThisPiece) {
  DigestGame a, b;
  const uint64_t before = StateDigest(*a.g);
  // The same state at other addresses digests the same.
  ASSERT_EQ(StateDigest(*b.g), before);
  // The ASSERT before this has to be fatal: had the two games differed already, the EXPECT_NE
  // after the change would pass without showing that the digest sees this piece.
  GetParam().change(*b.g);
  EXPECT_NE(StateDigest(*b.g), before);
  // The first game still digests as before, so taking a digest leaves the state alone and the two
  // games share none of what was changed.
  EXPECT_EQ(StateDigest(*a.g), before);
}

// Many cases touch the edges of what is digested: the top bit of RandSeed, the last slots
// MAXBULLET and MAXBOMB, the last entry of HeightTable, and the first and last bytes of the page.
// NoPage also requires StateDigest to accept a null VPage and to tell it from a page that is
// there.
INSTANTIATE_TEST_SUITE_P(
    Table, DigestSees,
    ::testing::Values(
        StatePiece{"RandSeed", [](Game& g) { g.RandSeed ^= 0x80000000u; }},
        StatePiece{"Counter", [](Game& g) { g.Counter += 1; }},
        StatePiece{"ScreenLeft", [](Game& g) { g.Screen.Left = 961; }},
        StatePiece{"AbortFlag", [](Game& g) { g.AbortFlag = true; }},
        StatePiece{"KeyState", [](Game& g) { g.KeyState[128] = true; }},
        StatePiece{"OldKeys", [](Game& g) { g.OldKeys[1] = true; }},
        StatePiece{"KeyMovedToOldKeys",
                   [](Game& g) {
                     g.KeyState[0x48] = true;  // held now rather than before
                     g.OldKeys[0x48] = false;
                   }},
        StatePiece{"DromMapy", [](Game& g) { g.Drom.Mapy += 1; }},
        StatePiece{"DromYSpeed", [](Game& g) { g.Drom.YSpeed = -1; }},
        StatePiece{"DromDirection", [](Game& g) { g.Drom.Direction = RLDIR::Left; }},
        StatePiece{"DromControlState", [](Game& g) { g.Drom.ControlState = tControlState::Dying; }},
        StatePiece{"DromControlTime", [](Game& g) { g.Drom.ControlTime = 18; }},
        StatePiece{"DromTilt", [](Game& g) { g.Drom.Tilt = 1; }},
        StatePiece{"DromLastShoot", [](Game& g) { g.Drom.LastShoot = 54; }},
        StatePiece{"DromSmokeTrail", [](Game& g) { g.Drom.SmokeTrails[16].y = 1; }},
        StatePiece{"DromSmokeColor", [](Game& g) { g.Drom.SmokeColor = 9; }},
        StatePiece{"BulletTaken", [](Game& g) { g.Bullet[MAXBULLET].Used = true; }},
        StatePiece{"BulletFreed", [](Game& g) { g.Bullet[5].Used = false; }},
        StatePiece{"BulletSpeed", [](Game& g) { g.Bullet[5].YSpeed = 18; }},
        StatePiece{"BulletAge", [](Game& g) { g.Bullet[5].Age = 1; }},
        StatePiece{"BulletKind", [](Game& g) { g.Bullet[5].Kind = tBulletKind::Shrapnel; }},
        StatePiece{"BombTaken", [](Game& g) { g.Bomb[MAXBOMB].Used = true; }},
        StatePiece{"BombAngle", [](Game& g) { g.Bomb[2].Angle = 10; }},
        StatePiece{"BuildingCount", [](Game& g) { g.UsedBuildings = 2; }},
        StatePiece{"BuildingHealth", [](Game& g) { g.Building[3].Health = 9; }},
        StatePiece{"BuildingKind", [](Game& g) { g.Building[1].Kind = tBuildingKind::Petrol; }},
        StatePiece{"BuildingSettled", [](Game& g) { g.Building[2].Mapy -= 100; }},
        StatePiece{"BuildingLastShot", [](Game& g) { g.Building[2].LastShot = 40; }},
        StatePiece{"HeightTable", [](Game& g) { g.HeightTable[WORLDWIDTH - 1] += 1; }},
        StatePiece{"WaterTable", [](Game& g) { g.WaterTable[0] -= 1; }},
        StatePiece{"PageFirstByte", [](Game& g) { g.VPage[0] ^= 1; }},
        StatePiece{"PageLastByte", [](Game& g) { g.VPage[PAGESIZE - 1] ^= 0x80; }},
        StatePiece{"NoPage", [](Game& g) { g.VPage = nullptr; }}),
    [](const auto& info) { return info.param.name; });

class DigestIgnores : public ::testing::TestWithParam<StatePiece> {};

// The opposite of DigestSees. It needs no check before the change, since games that differed from
// the start would fail the comparison anyway.
TEST_P(DigestIgnores, WhatDoesNotDecideTheGame) {
  DigestGame a, b;
  GetParam().change(*b.g);
  EXPECT_EQ(StateDigest(*b.g), StateDigest(*a.g));
}

// RPic[1] is given the page's address, which differs from one game to another, so a digest that
// took in addresses would not repeat. Building 4 lies beyond the UsedBuildings count of 3.
INSTANTIATE_TEST_SUITE_P(
    Table, DigestIgnores,
    ::testing::Values(StatePiece{"BeepsAndFrames",
                                 [](Game& g) {
                                   g.BopCount = 7;
                                   g.FrameCount = 99;
                                 }},
                      StatePiece{"PictureHandles", [](Game& g) { g.Drom.RPic[1] = g.VPage; }},
                      // A free slot is written over before it is read again.
                      StatePiece{"FreeBulletSlot", [](Game& g) { g.Bullet[6].MapX = 77; }},
                      StatePiece{"FreeBombSlot", [](Game& g) { g.Bomb[3].XSpeed = 77; }},
                      StatePiece{"BuildingNotInUse", [](Game& g) { g.Building[4].Health = 77; }}),
    [](const auto& info) { return info.param.name; });

// Recordings made by one build are checked by another: the digest of a fixed state must never
// change with the compiler, the machine or the layout of the structures. The value was worked
// out apart from the game's code, by serialising this state as recording.h describes.
TEST(StateDigest, FixedValueOfAFixedState) {
  DigestGame d;
  // Changing a digested value in DigestGame means working this number out anew. If it fails after
  // a change to StateDigest alone, digests stored in recordings already made no longer match
  // either.
  EXPECT_EQ(DigestHex(StateDigest(*d.g)), "0c3c714db55e60ed");
}

}  // namespace
}  // namespace qav

// Conversions that cannot be done: a clear error, and no destination made or spoilt.
#include <gtest/gtest.h>
#include <unistd.h>

#include "bitmap.h"
#include "convert.h"
#include "support.h"

namespace dromland2::test {
namespace {

namespace fs = std::filesystem;

// Builds the case's files inside the test's folder; returns {source, destination}.
struct FailureCase {
  const char* name;
  // Runs once for each call of Check, so twice for a case whose destinationFolderExists is true,
  // with the folder emptied in between.
  std::function<std::pair<fs::path, fs::path>(const fs::path& dir)> setUp;
  const char* errorStart;  // the message starts with this and the file it names
  const char* reason;      // and contains this
  // True makes the test repeat the case with an old file written at the destination first, so it
  // must be false wherever that write cannot succeed, including when the destination is itself a
  // folder.
  bool destinationFolderExists;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

fs::path GoodBitmap(const fs::path& dir) {
  ArrayPicture p(40, 30);
  for (int32_t x = 0; x < 40; ++x) p.Fill(x, 10 + x % 7, kGreen);
  SaveBitmap(p, dir / "good.bmp");
  return dir / "good.bmp";
}

// A bitmap header (file and info header, 24-bit) claiming the given size. Only the
// header is there, so a loader that believed it would allocate the whole picture: the
// sizes below stay small enough that even that could not exhaust the memory.
std::vector<uint8_t> BitmapHeader(int32_t width, int32_t height, uint32_t compression = 0) {
  std::vector<uint8_t> h(54, 0);
  // Stores the low byte first whatever the machine's byte order: 8000, or 0x1F40, becomes 40 1F 00
  // 00.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  h[0] = 'B';
  h[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  // A negative height, which marks rows stored from top to bottom, keeps its two's complement bits
  // through the cast.
  put32(22, static_cast<uint32_t>(height));
  h[26] = 1;
  // Compression 1 is run-length coding of 8-bit pixels, so the depth has to match it or the header
  // would be wrong in a second way.
  h[28] = compression == 1 ? 8 : 24;
  put32(30, compression);
  return h;
}

const FailureCase kFailures[] = {
    {"MissingPicture",
     [](const fs::path& d) {
       return std::pair{d / "none.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "No such file", true},
    {"NotABitmap",
     [](const fs::path& d) {
       WriteBytes(d / "text.bmp", {'h', 'e', 'l', 'l', 'o', '\n'});
       return std::pair{d / "text.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "", true},
    {"PictureIsAFolder",
     [](const fs::path& d) {
       fs::create_directory(d / "pic.bmp");
       return std::pair{d / "pic.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "", true},
    {"TruncatedBitmap",
     [](const fs::path& d) {
       std::vector<uint8_t> bytes = ReadBytes(GoodBitmap(d));
       bytes.resize(bytes.size() / 2);
       WriteBytes(d / "half.bmp", bytes);
       return std::pair{d / "half.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "shorter", true},
    {"HeaderOnlyBigPicture",
     [](const fs::path& d) {
       // 64,000,000 pixels of 24 bits claim 192,000,000 bytes in a file of 54; the expected reason
       // is the missing data, not the size.
       WriteBytes(d / "big.bmp", BitmapHeader(8000, 8000));
       return std::pair{d / "big.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "shorter", true},
    {"TooManyPixelsCompressed",
     [](const fs::path& d) {
       // The length of compressed pixels does not follow from the picture's size, so here the
       // 81,000,000 pixels themselves must be the reason.
       WriteBytes(d / "rle.bmp", BitmapHeader(9000, 9000, 1));
       return std::pair{d / "rle.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "9000 x 9000 pixels", true},
    {"TooWide",
     [](const fs::path& d) {
       // These are just 655,360 pixels in all, so the width alone can be what is refused.
       WriteBytes(d / "wide.bmp", BitmapHeader(65536, 10));
       return std::pair{d / "wide.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "65536 x 10", true},
    {"TooTallTopDown",
     [](const fs::path& d) {
       WriteBytes(d / "tall.bmp", BitmapHeader(10, -70000));
       return std::pair{d / "tall.bmp", d / "out.ln2"};
     },
     "Cannot load picture", "10 x 70000", true},
    {"DestinationFolderMissing",
     [](const fs::path& d) {
       return std::pair{GoodBitmap(d), d / "no" / "out.ln2"};
     },
     "Cannot create", "No such file", false},
    {"DestinationParentIsAFile",
     [](const fs::path& d) {
       WriteBytes(d / "plain", {1});
       return std::pair{GoodBitmap(d), d / "plain" / "out.ln2"};
     },
     "Cannot create", "Not a directory", false},
    {"DestinationIsAFolder",
     [](const fs::path& d) {
       fs::create_directory(d / "out.ln2");
       return std::pair{GoodBitmap(d), d / "out.ln2"};
     },
     "Cannot create", "Is a directory", false},
};

class FailureTest : public TempDirTest, public ::testing::WithParamInterface<FailureCase> {
 protected:
  // Runs the case once and compares the folder before and after. The order counts: the set-up and
  // the earlier file come before the listing, so that a difference is the converter's doing.
  void Check(bool earlierDestination) {
    const FailureCase& c = GetParam();
    const auto [source, destination] = c.setUp(dir);
    const std::vector<uint8_t> earlier{'o', 'l', 'd', 0, 1, 2};
    if (earlierDestination) WriteBytes(destination, earlier);
    const std::vector<std::string> before = Listing();

    RecordingReporter reporter;
    try {
      Button1Click(source, destination, reporter);
      // FAIL returns from Check, so the checks after the handler are skipped; an exception of
      // another type is not caught here and fails the test as well.
      FAIL() << "no error";
    } catch (const ConvertError& e) {
      // Load errors name the source, the others the destination.
      const std::string expected =
          std::string(c.errorStart) + " \"" +
          (std::string(c.errorStart) == "Cannot load picture" ? source : destination).string() +
          "\": ";
      // A search with rfind from position 0 can match only at the start of the message, so a
      // result of 0 means it begins with the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
      EXPECT_GT(std::string(e.what()).size(), expected.size()) << "no reason given";
    }
    EXPECT_EQ(Listing(), before) << "a file was made or left behind";
    if (earlierDestination) {
      EXPECT_EQ(ReadBytes(destination), earlier);
    } else if (!fs::is_directory(destination)) {
      // Not asked of a folder, which the set-up itself put there.
      EXPECT_FALSE(fs::exists(destination));
    }
    for (const std::string& e : reporter.events) EXPECT_NE(e, "message:All done!");
  }
};

TEST_P(FailureTest, NoDestinationMadeOrSpoilt) {
  {
    // The braces end this trace before the second run; a FAIL inside Check leaves only Check, so
    // that run still happens.
    SCOPED_TRACE("no earlier destination");
    Check(false);
  }
  if (GetParam().destinationFolderExists) {
    SCOPED_TRACE("earlier destination");
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    Check(true);
  }
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureTest, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

class ReadOnlyFolderTest : public TempDirTest {};

TEST_F(ReadOnlyFolderTest, CannotCreate) {
  const fs::path source = GoodBitmap(dir);
  fs::create_directory(dir / "ro");
  WriteBytes(dir / "ro" / "out.ln2", {5, 6});
  // Done after the files are written, since the folder takes no new ones afterwards; reading and
  // entering stay allowed for the check of the old bytes.
  fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
  if (access((dir / "ro").c_str(), W_OK) == 0) {
    // Root writes into any folder; the failures above cover a destination that cannot be made.
    GTEST_SKIP() << "running with rights that ignore a read-only folder";
  }
  RecordingReporter reporter;
  try {
    Button1Click(source, dir / "ro" / "out.ln2", reporter);
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(dir / "ro" / "out.ln2"), (std::vector<uint8_t>{5, 6}));
}

// A read-only landscape is refused as a plain overwrite would be, though the folder is writable.
TEST_F(ReadOnlyFolderTest, ReadOnlyDestinationRefused) {
  const fs::path source = GoodBitmap(dir);
  WriteBytes(dir / "out.ln2", {5, 6});
  // Replacing a file by renaming another over it needs rights on the folder, not on the file, so a
  // converter that works that way has to test the file itself.
  fs::permissions(dir / "out.ln2", fs::perms::owner_read);
  if (access((dir / "out.ln2").c_str(), W_OK) == 0) {
    GTEST_SKIP() << "running with rights that ignore a read-only file";
  }
  RecordingReporter reporter;
  EXPECT_THROW(Button1Click(source, dir / "out.ln2", reporter), ConvertError);
  EXPECT_EQ(ReadBytes(dir / "out.ln2"), (std::vector<uint8_t>{5, 6}));
}

}  // namespace
}  // namespace dromland2::test

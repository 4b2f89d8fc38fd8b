// A folder of pictures converted in one command.
#include "batch.h"

#include <gtest/gtest.h>

#include <sstream>

#include "png_writer.h"
#include "support.h"

namespace dromland2::test {
namespace {

namespace fs = std::filesystem;

// `dir` holds the pictures of the batch; comparison files go to `folder2`, so that the listing of
// `dir` shows what the batch itself wrote.
class BatchTest : public TempDirTest {
 protected:
  // A picture of `width` columns with land from row 5 in every column but the first.
  static std::unique_ptr<ArrayPicture> Hills(int32_t width) {
    auto picture = std::make_unique<ArrayPicture>(width, 10);
    for (int32_t x = 1; x < width; ++x) picture->Fill(x, 5, kGreen);
    return picture;
  }
  void SavePng(const ArrayPicture& picture, const fs::path& path) {
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < picture.Height(); ++y) {
      for (int32_t x = 0; x < picture.Width(); ++x) {
        const uint32_t c = picture.Pixel(x, y);
        // Pixel keeps red in its low byte, so taking the bytes from the low end up gives the red,
        // green, blue order of the PNG rows.
        rgb.insert(rgb.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8),
                               static_cast<uint8_t>(c >> 16)});
      }
    }
    std::string error;
    // A failed ASSERT ends this helper but not the test that called it.
    ASSERT_TRUE(qav::WritePng(path, rgb, picture.Width(), picture.Height(), error)) << error;
  }
  // The file a single conversion of `picture` gives.
  std::vector<uint8_t> Converted(const ArrayPicture& picture) {
    RecordingReporter reporter;
    const fs::path out = folder2.path() / "one.ln2";
    Convert(picture, out, reporter);
    return ReadBytes(out);
  }
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // getline gives no empty last line for text that ends in a line end, so the size is the number
    // of messages.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  qav::testdata::TempFolder folder2;
};

// Every picture gets its line and its landscape; one that fails does not stop the others, and
// the exit code says that one failed.
TEST_F(BatchTest, ConvertsEveryPictureAndNamesTheFailures) {
  // The folder mixes good pictures of both formats, an ending in capitals, text under a picture's
  // name, two names for one output, a folder named like a picture and a file of another kind. The
  // pictures' widths differ, so each landscape can be told from the others.
  SaveBitmap(*Hills(30), dir / "a.bmp");
  SavePng(*Hills(40), dir / "b.PNG");
  WriteBytes(dir / "c.bmp", {'t', 'e', 'x', 't'});
  SaveBitmap(*Hills(50), dir / "d.bmp");
  SavePng(*Hills(60), dir / "d.png");  // would write d.ln2 again
  fs::create_directory(dir / "sub.bmp");
  WriteBytes(dir / "notes.txt", {'x'});

  std::ostringstream out, err;
  // One failure is enough for 1, though three landscapes are written.
  EXPECT_EQ(RunBatch(dir.string(), out, err), 1);

  const std::vector<std::string> done = Lines(out.str());
  ASSERT_EQ(done.size(), 3u) << out.str();
  const char* expected[] = {"a.bmp -> a.ln2: 30 x 10; warning: ", "b.PNG -> b.ln2: 40 x 10; ",
                            "d.bmp -> d.ln2: 50 x 10; "};
  // rfind from position 0 returns 0 just when the line starts with the text.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(done[i].rfind(expected[i], 0), 0u) << done[i];
  const std::vector<std::string> failed = Lines(err.str());
  ASSERT_EQ(failed.size(), 2u) << err.str();
  EXPECT_EQ(failed[0].rfind("c.bmp: failed: Cannot load picture \"" + (dir / "c.bmp").string(), 0),
            0u)
      << failed[0];
  // d.bmp comes first and claims d.ln2; its 50 columns, not the 60 of d.png, are compared below.
  EXPECT_EQ(failed[1], "d.png: failed: d.ln2 is made from d.bmp already");

  EXPECT_EQ(ReadBytes(dir / "a.ln2"), Converted(*Hills(30)));
  EXPECT_EQ(ReadBytes(dir / "b.ln2"), Converted(*Hills(40)));
  EXPECT_EQ(ReadBytes(dir / "d.ln2"), Converted(*Hills(50)));
  // The failed picture leaves no c.ln2, and sub.bmp and notes.txt are passed over without a line.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"a.bmp", "a.ln2", "b.PNG", "b.ln2", "c.bmp", "d.bmp", "d.ln2",
                                      "d.png", "notes.txt", "sub.bmp"}));
}

TEST_F(BatchTest, ExitCodes) {
  struct Case {
    const char* name;
    // Fills the case's own folder and returns the path to run on, which may be another one.
    std::function<std::string(const fs::path&)> folder;
    int code;
    const char* err;  // the start of the only error line, or "" for none
  };
  const Case cases[] = {
      {"empty folder", [](const fs::path& d) { return d.string(); }, 0, ""},
      {"all converted",
       [this](const fs::path& d) {
         SaveBitmap(*Hills(20), d / "one.bmp");
         SaveBitmap(*Hills(20), d / "two.bmp");
         return d.string();
       },
       0, ""},
      {"no such folder", [](const fs::path& d) { return (d / "none").string(); }, 1,
       "dromland2: Cannot read folder \""},
      {"a file, not a folder",
       [](const fs::path& d) {
         WriteBytes(d / "plain", {1});
         return (d / "plain").string();
       },
       1, "dromland2: Cannot read folder \""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps the pictures of one out of the next.
    qav::testdata::TempFolder own;
    std::ostringstream out, err;
    EXPECT_EQ(RunBatch(c.folder(own.path()), out, err), c.code);
    if (*c.err) {
      EXPECT_EQ(err.str().rfind(c.err, 0), 0u) << err.str();
      EXPECT_EQ(Lines(err.str()).size(), 1u);
    } else {
      EXPECT_EQ(err.str(), "");
    }
  }
}

}  // namespace
}  // namespace dromland2::test

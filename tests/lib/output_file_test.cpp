// The one writer of a user's file: whole or not at all, through links, keeping the file's mode,
// and never replacing a file when asked not to.
#include "output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "test_data.h"

namespace qavlib {
namespace {

namespace fs = std::filesystem;
using qav::testdata::WriteBytes;
using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

mode_t ModeOf(const fs::path& file) {
  struct stat st {};
  EXPECT_EQ(stat(file.c_str(), &st), 0) << file;
  return st.st_mode & 07777;
}

class OutputFileTest : public ::testing::Test {
 protected:
  // The names in the folder: a temporary file left behind shows here.
  std::vector<std::string> Listing(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Listing() const { return Listing(dir.path()); }

  // The error of writing `bytes` to `path` as a whole file; fails the test when there is none.
  WriteError FailureOf(const fs::path& path, const Bytes& bytes, WriteOptions options = {}) {
    try {
      WriteFile(path.string(), bytes, options);
    } catch (const WriteError& e) {
      return e;
    }
    ADD_FAILURE() << "no error writing " << path;
    return WriteError(path.string(), 0, false);
  }

  qav::testdata::TempFolder dir;
  const Bytes kOld{'o', 'l', 'd', 0, 1, 2};
  const Bytes kNew{'n', 'e', 'w'};
};

// --- what is written, and where

TEST_F(OutputFileTest, NewFileAppearsOnlyOnCommit) {
  const fs::path out = dir.path() / "out.bin";
  OutputFile file(out.string());
  file.Write(kNew.data(), kNew.size());
  EXPECT_FALSE(fs::exists(out));
  file.Commit();
  EXPECT_EQ(ReadBytes(out), kNew);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
}

// Until the file is complete the old one stays whole; an unfinished file is never left behind.
TEST_F(OutputFileTest, WithoutCommitTheOldFileStaysWhole) {
  const fs::path out = dir.path() / "out.bin";
  WriteBytes(out, kOld);
  {
    OutputFile file(out.string());
    file.Write(kNew.data(), kNew.size());
    EXPECT_EQ(ReadBytes(out), kOld);
  }
  EXPECT_EQ(ReadBytes(out), kOld);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
}

// A write that fails part-way (here: the file size limit) removes the unfinished file and leaves
// the previous one whole.
TEST_F(OutputFileTest, FailedWriteLeavesTheOldFileWhole) {
  const fs::path out = dir.path() / "out.bin";
  const Bytes previous(20000, 7);
  WriteBytes(out, previous);
  const Bytes large(100000, 9);

  std::optional<WriteError> error;
  try {
    const qav::testdata::FileSizeLimit limit(4096);
    WriteFile(out.string(), large);
  } catch (const WriteError& e) {
    error = e;
  }

  ASSERT_TRUE(error.has_value()) << "no error";
  EXPECT_EQ(error->Error(), EFBIG);
  EXPECT_TRUE(error->Begun());
  EXPECT_EQ(std::string(error->what()),
            "cannot write \"" + out.string() + "\": " + std::strerror(EFBIG));
  EXPECT_EQ(ReadBytes(out), previous);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
}

// The mode of a new file is a plain create's: 0666 less the umask.
TEST_F(OutputFileTest, NewFileGetsTheModeTheUmaskLeaves) {
  for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    SCOPED_TRACE(mask);
    const fs::path out = dir.path() / ("new" + std::to_string(mask));
    const mode_t before = umask(mask);
    WriteFile(out.string(), kNew);
    umask(before);
    EXPECT_EQ(ModeOf(out), 0666 & ~mask);
  }
}

TEST_F(OutputFileTest, ReplacedFileKeepsItsMode) {
  const fs::path out = dir.path() / "out.bin";
  for (const mode_t mode : {mode_t{0640}, mode_t{0604}, mode_t{0755}}) {
    SCOPED_TRACE(mode);
    WriteBytes(out, kOld);
    ASSERT_EQ(chmod(out.c_str(), mode), 0);
    WriteFile(out.string(), kNew);
    EXPECT_EQ(ReadBytes(out), kNew);
    EXPECT_EQ(ModeOf(out), mode);
  }
}

// Through a link the file it points at is replaced, keeping its mode, and the link stays a link;
// links to links and relative links are followed to the end.
struct LinkCase {
  const char* name;
  // Makes the links in `d` to the file `target`; returns the name to write.
  std::function<fs::path(const fs::path& d, const fs::path& target)> link;
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class LinkTest : public OutputFileTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, ReplacesTheFileItPointsAtAndStaysALink) {
  fs::create_directory(dir.path() / "real");
  const fs::path target = dir.path() / "real" / "file.bin";
  WriteBytes(target, kOld);
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  const fs::path named = GetParam().link(dir.path(), target);
  const fs::path link = fs::read_symlink(named);

  WriteFile(named.string(), kNew);
  EXPECT_TRUE(fs::is_symlink(named));
  EXPECT_EQ(fs::read_symlink(named), link);
  EXPECT_EQ(ReadBytes(target), kNew);
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Listing(dir.path() / "real"), std::vector<std::string>{"file.bin"});
}

INSTANTIATE_TEST_SUITE_P(Links, LinkTest,
                         ::testing::Values(LinkCase{"Absolute",
                                                    [](const fs::path& d, const fs::path& t) {
                                                      fs::create_symlink(t, d / "link.bin");
                                                      return d / "link.bin";
                                                    }},
                                           LinkCase{"Relative",
                                                    [](const fs::path& d, const fs::path&) {
                                                      fs::create_symlink("real/file.bin",
                                                                         d / "link.bin");
                                                      return d / "link.bin";
                                                    }},
                                           LinkCase{"LinkToALink",
                                                    [](const fs::path& d, const fs::path& t) {
                                                      fs::create_symlink(t, d / "first.bin");
                                                      fs::create_symlink(d / "first.bin",
                                                                         d / "link.bin");
                                                      return d / "link.bin";
                                                    }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Something that is not a regular file is written in place, not replaced.
TEST_F(OutputFileTest, DeviceWrittenInPlace) {
  WriteFile("/dev/null", kNew);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A size filled in once known: bytes written over in place and past the end, the gap zeros;
// the file still appears only whole.
TEST_F(OutputFileTest, SeekWritesOverAndPastTheEnd) {
  const fs::path out = dir.path() / "out.bin";
  WriteBytes(out, kOld);
  OutputFile file(out.string());
  ASSERT_TRUE(file.Seekable());
  file.Write("abcdef", 6);
  file.Seek(1);
  file.Write("XY", 2);
  file.Seek(8);
  file.Write("Z", 1);
  EXPECT_EQ(ReadBytes(out), kOld);
  file.Commit();
  EXPECT_EQ(ReadBytes(out), (Bytes{'a', 'X', 'Y', 'd', 'e', 'f', 0, 0, 'Z'}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
}

// A device is written in place, where there is no going back.
TEST_F(OutputFileTest, DeviceCannotSeek) {
  OutputFile file("/dev/null");
  EXPECT_FALSE(file.Seekable());
  try {
    file.Seek(0);
    ADD_FAILURE() << "seeked on /dev/null";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.Error(), ESPIPE);
    EXPECT_EQ(e.Path(), "/dev/null");
  }
}

TEST_F(OutputFileTest, FullDeviceIsAWriteErrorWithItsReason) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const WriteError e = FailureOf("/dev/full", Bytes(100000, 1));
  EXPECT_EQ(e.Error(), ENOSPC);
  EXPECT_TRUE(e.Begun());
  EXPECT_EQ(e.Path(), "/dev/full");
  EXPECT_EQ(e.Reason(), std::strerror(ENOSPC));
}

// The name is fixed when the file is begun: a program may change its folder meanwhile.
TEST_F(OutputFileTest, RelativeNameIsFixedWhenBegun) {
  fs::create_directory(dir.path() / "elsewhere");
  std::optional<OutputFile> file;
  {
    qav::testdata::CurrentFolder here(dir.path());
    file.emplace("out.bin");
  }
  file->Write(kNew.data(), kNew.size());
  {
    qav::testdata::CurrentFolder there(dir.path() / "elsewhere");
    file->Commit();
  }
  EXPECT_EQ(ReadBytes(dir.path() / "out.bin"), kNew);
  EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
}

// --- destinations that cannot be begun: nothing is made, nothing spoilt

struct BeginCase {
  const char* name;
  std::function<fs::path(const fs::path& d)> setUp;
  int error;
};
void PrintTo(const BeginCase& c, std::ostream* os) { *os << c.name; }

class BeginFailureTest : public OutputFileTest, public ::testing::WithParamInterface<BeginCase> {};

TEST_P(BeginFailureTest, IsRefusedNamingTheFileAndTheReason) {
  const fs::path path = GetParam().setUp(dir.path());
  const std::vector<std::string> before = Listing();
  const WriteError e = FailureOf(path, kNew);
  EXPECT_EQ(e.Error(), GetParam().error) << e.what();
  EXPECT_FALSE(e.Begun());
  EXPECT_EQ(e.Path(), path.string());
  EXPECT_EQ(std::string(e.what()),
            "cannot write \"" + path.string() + "\": " + std::strerror(GetParam().error));
  EXPECT_EQ(Listing(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, BeginFailureTest,
    ::testing::Values(BeginCase{"FolderMissing",
                                [](const fs::path& d) { return d / "no" / "out.bin"; }, ENOENT},
                      BeginCase{"ParentIsAFile",
                                [](const fs::path& d) {
                                  WriteBytes(d / "plain", {1});
                                  return d / "plain" / "out.bin";
                                },
                                ENOTDIR},
                      BeginCase{"IsAFolder",
                                [](const fs::path& d) {
                                  fs::create_directory(d / "out.bin");
                                  return d / "out.bin";
                                },
                                EISDIR},
                      BeginCase{"EmptyName", [](const fs::path&) { return fs::path(); }, ENOENT}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only file is refused as a plain open would refuse it, though its folder is writable.
// Root ignores it; CTest runs this again as an unprivileged user.
TEST_F(OutputFileTest, ReadOnlyFileIsRefusedAndStaysWhole) {
  const fs::path out = dir.path() / "out.bin";
  WriteBytes(out, kOld);
  ASSERT_EQ(chmod(out.c_str(), 0444), 0);
  if (access(out.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore it";
  const WriteError e = FailureOf(out, kNew);
  EXPECT_EQ(e.Error(), EACCES);
  EXPECT_EQ(ReadBytes(out), kOld);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
}

// --- never replacing

TEST_F(OutputFileTest, NeverReplaceWritesAFreeName) {
  WriteOptions never;
  never.neverReplace = true;
  WriteFile((dir.path() / "new.bin").string(), kNew, never);
  EXPECT_EQ(ReadBytes(dir.path() / "new.bin"), kNew);
  EXPECT_EQ(Listing(), std::vector<std::string>{"new.bin"});
}

// Whatever has the name is kept whole: a file, a link, even a link to nowhere (nothing is
// written through it).
TEST_F(OutputFileTest, NeverReplaceRefusesAnythingThatHasTheName) {
  WriteOptions never;
  never.neverReplace = true;
  WriteBytes(dir.path() / "file.bin", kOld);
  fs::create_symlink(dir.path() / "file.bin", dir.path() / "link.bin");
  fs::create_symlink(dir.path() / "nowhere.bin", dir.path() / "dangling.bin");
  const std::vector<std::string> before = Listing();
  for (const char* name : {"file.bin", "link.bin", "dangling.bin"}) {
    SCOPED_TRACE(name);
    const WriteError e = FailureOf(dir.path() / name, kNew, never);
    EXPECT_EQ(e.Error(), EEXIST);
    EXPECT_FALSE(e.Begun());
  }
  EXPECT_EQ(ReadBytes(dir.path() / "file.bin"), kOld);
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere.bin"));
  EXPECT_EQ(Listing(), before);
}

// The name is checked by the system as the file takes it, not only when it is begun: a file
// that appears meanwhile is kept whole, and the new one goes.
TEST_F(OutputFileTest, NeverReplaceKeepsAFileThatAppearedWhileWriting) {
  WriteOptions never;
  never.neverReplace = true;
  const fs::path out = dir.path() / "out.bin";
  OutputFile file(out.string(), never);
  file.Write(kNew.data(), kNew.size());
  WriteBytes(out, kOld);
  try {
    file.Commit();
    FAIL() << "replaced";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.Error(), EEXIST);
    EXPECT_TRUE(e.Begun());
  }
  EXPECT_EQ(ReadBytes(out), kOld);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
}

TEST_F(OutputFileTest, SyncedFileIsWrittenAlike) {
  WriteOptions synced;
  synced.sync = true;
  const fs::path out = dir.path() / "out.bin";
  WriteBytes(out, kOld);
  WriteFile(out.string(), kNew, synced);
  EXPECT_EQ(ReadBytes(out), kNew);
  EXPECT_EQ(Listing(), std::vector<std::string>{"out.bin"});
}

// --- as a stream

TEST_F(OutputFileTest, StreamTakesItsNameOnCommit) {
  const fs::path out = dir.path() / "trace.txt";
  WriteBytes(out, kOld);
  {
    OutputFileStream stream(out.string());
    for (int i = 0; i < 1000; ++i) stream << "line " << i << '\n';
    EXPECT_TRUE(stream.good());
    EXPECT_EQ(ReadBytes(out), kOld);
    stream.Commit();
  }
  std::ifstream in(out);
  std::string line, last;
  int lines = 0;
  while (std::getline(in, line)) {
    last = line;
    ++lines;
  }
  EXPECT_EQ(lines, 1000);
  EXPECT_EQ(last, "line 999");
  EXPECT_EQ(Listing(), std::vector<std::string>{"trace.txt"});
}

TEST_F(OutputFileTest, StreamWithoutCommitLeavesNothing) {
  {
    OutputFileStream stream(dir / "trace.txt");
    stream << "begun";
  }
  EXPECT_TRUE(Listing().empty());
}

// A failed write sets the stream's badbit and errno as the system's own would, and Commit throws
// that first failure.
TEST_F(OutputFileTest, StreamKeepsItsFirstFailure) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  OutputFileStream stream("/dev/full");
  const std::string line(1000, 'x');
  errno = 0;
  for (int i = 0; i < 100 && stream.good(); ++i) stream << line << '\n';
  ASSERT_FALSE(stream.good());
  EXPECT_EQ(errno, ENOSPC);
  ASSERT_TRUE(stream.Failure().has_value());
  EXPECT_EQ(stream.Failure()->Error(), ENOSPC);
  try {
    stream.Commit();
    FAIL() << "no error";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.Error(), ENOSPC);
    EXPECT_EQ(e.Path(), "/dev/full");
  }
}

TEST_F(OutputFileTest, StreamThatCannotBeBegunThrows) {
  EXPECT_THROW(OutputFileStream stream(dir / "no/trace.txt"), WriteError);
  EXPECT_TRUE(Listing().empty());
}

}  // namespace
}  // namespace qavlib

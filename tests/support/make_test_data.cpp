// make_test_data: the test data set of the C++ tests (test_data.h) written into a folder, for the
// end-to-end scripts.
//
//   make_test_data [--land-row N] FOLDER
//
// --land-row N gives every column of the landscape land row and water row N (0 to 255): flat
// ground, or with N past the world's 200 rows, a landscape whose every column is out of range.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "test_data.h"
#include "types.h"

namespace {

namespace testdata = qav::testdata;

constexpr int kExitUsage = 2;

int Usage(const std::string& why) {
  std::cerr << "make_test_data: " << why << "\nusage: make_test_data [--land-row N] FOLDER\n";
  return kExitUsage;
}

// A whole number from 0 to 255, digits only.
std::optional<uint8_t> ParseRow(const std::string& text) {
  if (text.empty() || text.size() > 3 ||
      text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const int n = std::atoi(text.c_str());
  if (n > 255) return std::nullopt;
  return static_cast<uint8_t>(n);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<uint8_t> landRow;
  std::string folder;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--land-row") {
      if (i + 1 == args.size()) return Usage("--land-row needs a row");
      landRow = ParseRow(args[++i]);
      if (!landRow) return Usage("--land-row wants a row from 0 to 255, not \"" + args[i] + "\"");
    } else if (folder.empty() && !args[i].empty() && args[i][0] != '-') {
      folder = args[i];
    } else {
      return Usage("unexpected argument \"" + args[i] + "\"");
    }
  }
  if (folder.empty()) return Usage("no folder given");
  try {
    testdata::fs::create_directories(folder);
    testdata::WriteDataSet(folder);
    if (landRow) {
      const std::vector<testdata::LandColumn> flat(qav::WORLDWIDTH, {*landRow, *landRow});
      testdata::WriteLandscape(testdata::fs::path(folder) / "nqav2.ln2", flat);
    }
  } catch (const std::exception& e) {
    std::cerr << "make_test_data: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

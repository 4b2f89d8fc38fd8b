// The exit codes as the help, the manual pages and the README state them, held against the
// game's own table of run-time errors: every error listed with its number and reason, nothing
// else claimed, and 1 never called a run-time error.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "options.h"
#include "runerror.h"

namespace qav {
namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(QAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  EXPECT_FALSE(all.str().empty()) << relative;
  return all.str();
}

// The text from `start` up to the first `end` after it.
std::string Section(const std::string& text, const std::string& start, const std::string& end) {
  const size_t from = text.find(start);
  if (from == std::string::npos) {
    ADD_FAILURE() << "no \"" << start << "\"";
    return "";
  }
  const size_t to = text.find(end, from + start.size());
  return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

using Codes = std::map<int, std::string>;  // exit code -> what the text says of it

// Every line of `text` matching `item` gives a code (group 1) and its words (group 2).
Codes Items(const std::string& text, const std::regex& item) {
  Codes codes;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
       ++it) {
    const int code = std::stoi((*it)[1]);
    EXPECT_EQ(codes.count(code), 0u) << "code " << code << " stated twice";
    codes[code] = (*it)[2];
  }
  return codes;
}

void ExpectTheGameCodes(const Codes& codes, const std::string& where) {
  SCOPED_TRACE(where);
  // 65 and 70 are the viewer's of recordings (--replay).
  std::set<int> expected = {
      0, 1, kExitUsage, qavlib::kExitBadInput, kExitNoData, qavlib::kExitReplay};
  for (const RunErrorEntry& e : kRunErrors) {
    expected.insert(e.code);
    const auto it = codes.find(e.code);
    ASSERT_NE(it, codes.end()) << "run-time error " << e.code << " is not listed";
    EXPECT_NE(it->second.find(e.reason), std::string::npos)
        << e.code << " is \"" << it->second << "\", not \"" << e.reason << "\"";
  }
  std::set<int> stated;
  for (const auto& [code, words] : codes) stated.insert(code);
  EXPECT_EQ(stated, expected);
  ASSERT_EQ(codes.count(1), 1u);
  EXPECT_EQ(codes.at(1).find("run-time"), std::string::npos) << codes.at(1);
  EXPECT_EQ(codes.at(1).find("Runtime"), std::string::npos) << codes.at(1);
}

TEST(ExitCodes, TheHelpListsTheRunTimeErrors) {
  const std::string help = Section(HelpText("/data"), "Exit codes:", "\n\n");
  ExpectTheGameCodes(Items(help, std::regex(R"(\n  (\d+) +([^\n]*))")), "QAV9J --help");
}

TEST(ExitCodes, TheManualPageListsTheRunTimeErrors) {
  const std::string page = Section(ReadSource("dist/man/QAV9J.6.in"), ".SH EXIT STATUS", ".SH ");
  // ".TP", ".B CODE", then its words up to the next request that starts an item or a paragraph.
  ExpectTheGameCodes(
      Items(page, std::regex(R"(\.TP\n\.B (\d+)\n((?:[^.][^\n]*\n|\.[IR]+ [^\n]*\n)+))")),
      "QAV9J(6)");
}

TEST(ExitCodes, TheReadmeListsTheRunTimeErrors) {
  const std::string readme = Section(ReadSource("README.md"), "**Exit codes**", "\n\n  A run");
  ExpectTheGameCodes(Items(readme, std::regex(R"(\n *\| (\d+) \| ([^\n]*) \|)")), "README.md");
}

// The runner passes the game's code on: its page names only codes of the table for the game.
TEST(ExitCodes, TheRunnersPageNamesOnlyTheGamesCodes) {
  const std::string page =
      Section(ReadSource("dist/man/qav9j-sim.6.in"), ".SH EXIT STATUS", "; or:");
  std::set<int> known = {0, 1};
  for (const RunErrorEntry& e : kRunErrors) known.insert(e.code);
  const std::regex number(R"(\b(\d+) for\b)");
  int named = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), number);
       it != std::sregex_iterator(); ++it, ++named) {
    EXPECT_EQ(known.count(std::stoi((*it)[1])), 1u) << (*it)[0];
  }
  EXPECT_GE(named, 3);
  EXPECT_FALSE(std::regex_search(page, std::regex(R"(\b1 [^,;]*run-time)"))) << page;
  EXPECT_NE(page.find("0 when it ended normally, 1 for a missing picture file"), std::string::npos)
      << page;
}

}  // namespace
}  // namespace qav

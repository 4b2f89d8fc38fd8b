// dromland2: with no argument a window; on the command line a conversion, a folder of them,
// or the way back from a landscape file to a picture.
#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "batch.h"
#include "console_report.h"
#include "convert.h"
#include "data_folder.h"
#include "exit_codes.h"
#include "export.h"
#include "fly.h"
#include "form1.h"
#include "landscape_file.h"

namespace {

// The game's data folder: beside an installed program in ../share/qav9j, else the folder this
// build makes the data in.
std::string DataFolder() {
  return qavlib::DataFolderFor(qavlib::ProgramFile(), QAV_DATA_DIR).string();
}

using qavlib::kExitConverterUsage;

// The caller picks the stream: standard output when help was asked for, stderr after wrong
// arguments, so that the text never mixes with a result. The world's size and the start column
// come from the constants the code is built with; the option texts are written by hand and have to
// be changed together with the branches in main.
void Usage(std::ostream& out) {
  out << "Usage: dromland2                          open the converter window\n"
         "       dromland2 PICTURE LAND.ln2         convert a picture into a landscape file\n"
         "       dromland2 --batch FOLDER           convert every picture in a folder\n"
         "       dromland2 --fly PICTURE [-- ARGUMENT...]\n"
         "                                          convert a picture and play it at once\n"
         "       dromland2 --export LAND.ln2 PICTURE.png|PICTURE.bmp\n"
         "                                          make an editable picture of a landscape\n"
         "\n"
         "Converts a landscape picture (a Windows bitmap or a PNG, one pixel per world column\n"
         "and row: black sky, blue water, any other colour land) into the game's landscape\n"
         "file. The world is "
      << dromland2::kWorldWidth << " x " << dromland2::kWorldHeight
      << "; a picture of another size converts with a warning\n"
         "that says what the game will make of it.\n"
         "\n"
         "How to paint a column, from the top: black sky; then blue water; then land down\n"
         "to the bottom row, in any other colour. Water needs land under it, or the column\n"
         "becomes a wall up to the sky, as does a column with no land at all. The aircraft\n"
         "starts at column "
      << qav::kStartColumn
      << "; the preview marks it and the columns the buildings stand on.\n"
         "\n"
         "Options:\n"
         "  --batch FOLDER      convert every .bmp and .png in FOLDER to a .ln2 of the same\n"
         "                      name beside it; one line per picture\n"
         "  --fly PICTURE [-- ARGUMENT...]\n"
         "                      convert PICTURE into a landscape file in the temporary\n"
         "                      folder and play it in the game (QAV9J --land), with the\n"
         "                      ARGUMENTs for the game (-1: the same seed every time); the\n"
         "                      file is removed when the game ends. The exit code is the\n"
         "                      game's, or 1 when the picture cannot be converted or the\n"
         "                      game cannot be started\n"
         "  --export LAND PICTURE\n"
         "                      write the landscape file LAND as a picture that converts\n"
         "                      back to the same file (a PNG for a name ending in .png, a\n"
         "                      24-bit bitmap for .bmp), and name any columns that cannot\n"
         "  -h, --help          show this help and exit\n"
         "  --version           show the version and exit\n"
         "  --                  the arguments after it are file names\n"
         "\n"
         "The window starts with the paths of nland2.bmp and nqav2.ln2 in\n"
         "  "
      << DataFolder()
      << "\n"
         "On the command line the picture size and \"All done!\" are printed, and on stderr\n"
         "the warnings the preview shows: columns that are walls up to the sky, and land\n"
         "below the world, for which the game beeps while it loads. An error is printed on\n"
         "stderr with exit code 1, wrong arguments give exit code 2.\n"
         "A destination is replaced only by a complete file, and never when it is the\n"
         "source itself.\n"
         "\n"
         "In the window, Ctrl+O in a path field opens a file chooser for it; after a\n"
         "conversion a second window shows the landscape as the game will see it, and its\n"
         "Fly button plays it in the game (QAV9J beside dromland2, else the one on the\n"
         "PATH, over the game's data folder).\n";
}

// Only prints and hands back the exit code; it does not end the program. Callers must therefore
// write `return UsageError(...)`, or they would run on with the wrong arguments. The reason comes
// first, then the whole help.
int UsageError(const std::string& why) {
  std::cerr << "dromland2: " << why << "\n";
  Usage(std::cerr);
  return kExitConverterUsage;
}

// `dromland2 --fly PICTURE [-- ARGUMENT...]`.
int Fly(const std::vector<std::string>& args) {
  // args[0] is still "--fly" itself, so two entries mean that a picture was given.
  if (args.size() < 2) return UsageError("--fly takes a picture");
  // Without the separator the game's arguments are refused rather than guessed at: `--fly a.png
  // -1` is an error, `--fly a.png -- -1` hands -1 to the game.
  if (args.size() > 2 && args[2] != "--") {
    return UsageError("--fly takes a picture, then the game's arguments after --");
  }
  // The minimum keeps the start inside the vector. `--fly a.png` has two entries, so the range
  // runs from 2 to 2 and is empty, where begin() + 3 would lie past the end. `--fly a.png -- -1`
  // has four, so it starts at 3 and yields just "-1".
  const std::vector<std::string> gameArgs(args.begin() + std::min<size_t>(args.size(), 3),
                                          args.end());
  dromland2::ConsoleReporter reporter;
  return dromland2::RunFly(args[1], gameArgs, DataFolder(), reporter, std::cerr);
}

// Calls the same free function as the window's Convert button, so both ways convert alike; only
// the reporter differs. The conversion it returns is dropped, since there is no preview to show it
// in.
int ConvertOne(const std::string& source, const std::string& destination) {
  return dromland2::ConvertOnConsole([&](dromland2::Reporter& reporter) {
    dromland2::Button1Click(source, destination, reporter);
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
#ifdef _WIN32
    // Started from Explorer, the console Windows made for this program alone shows nothing.
    DWORD processes[2];
    // The call returns how many processes share the console, even when they do not fit the array,
    // so two entries are enough. A count of 1 is this program alone; started from a command
    // prompt, the shell counts too and the console stays.
    if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
#endif
    const std::string data = DataFolder();
    // The two paths merely fill the window's fields, where they can be edited before converting;
    // the folder itself goes along for the preview's Fly button.
    return dromland2::RunForm1(data + "/nland2.bmp", data + "/nqav2.ln2", data);
  }
  // The program's name is dropped but the option stays, so the size checks below count the option
  // as one: `--batch FOLDER` is 2, `--export LAND PICTURE` is 3.
  std::vector<std::string> args(argv + 1, argv + argc);
  const std::string first = args[0];
  if (first == "--help" || first == "-h") {
    if (args.size() != 1) return UsageError(first + " takes no arguments");
    Usage(std::cout);
    return 0;
  }
  if (first == "--version") {
    if (args.size() != 1) return UsageError(first + " takes no arguments");
    // The literals are joined at compile time, so QAV_VERSION has to be a quoted string.
    std::cout << "dromland2 " QAV_VERSION "\n";
    return 0;
  }
  if (first == "--batch") {
    if (args.size() != 2) return UsageError("--batch takes one folder");
    return dromland2::RunBatch(args[1], std::cout, std::cerr);
  }
  if (first == "--fly") return Fly(args);
  if (first == "--export") {
    if (args.size() != 3) return UsageError("--export takes a landscape file and a picture");
    return dromland2::RunExport(args[1], args[2], std::cout, std::cerr);
  }
  // Only a leading "--" is taken away. It lets a picture's name begin with a dash: `-- -a.bmp
  // out.ln2` converts -a.bmp, while `-a.bmp out.ln2` is refused as an unknown option. A lone "-"
  // is one character long and passes as a name.
  if (first == "--")
    args.erase(args.begin());
  else if (first.size() > 1 && first[0] == '-')
    return UsageError("unknown option " + first);
  // Has to follow the erase, so that "--" is not counted. It also catches a bare "--", which
  // leaves args empty, before args[0] is read.
  if (args.size() != 2) return UsageError("a conversion takes a picture and a landscape file");
  return ConvertOne(args[0], args[1]);
}

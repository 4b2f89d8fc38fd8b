// dromland2: with no argument a window, with two a conversion on the command line.
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "convert.h"
#include "form1.h"

namespace {

// On the command line the messages are lines on stdout and the bar is not shown.
class ConsoleReporter : public dromland2::Reporter {
 public:
  void Message(const std::string& text) override { std::cout << text << std::endl; }
  void ProgressMax(int32_t) override {}
  void ProgressPosition(int32_t) override {}
};

void Usage(std::ostream& out) {
  out << "Usage: dromland2                       open the converter window\n"
         "       dromland2 SOURCE.bmp DEST.ln2   convert without a window\n"
         "\n"
         "Converts a landscape picture (a Windows bitmap, one pixel per world column\n"
         "and row: black sky, blue water, any other colour land) into a landscape file.\n"
         "The window starts with the paths of nland2.bmp and nqav2.ln2 in\n"
         "  " QAV_DATA_DIR
         "\n"
         "On the command line the picture size and \"All done!\" are printed; an error\n"
         "is printed on stderr with exit code 1, wrong arguments give exit code 2.\n"
         "The destination is replaced only by a complete file.\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) {
    return dromland2::RunForm1(std::string(QAV_DATA_DIR) + "/nland2.bmp",
                               std::string(QAV_DATA_DIR) + "/nqav2.ln2");
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    Usage(std::cout);
    return 0;
  }
  if (argc != 3) {
    Usage(std::cerr);
    return 2;
  }
  try {
    ConsoleReporter reporter;
    dromland2::Button1Click(argv[1], argv[2], reporter);
  } catch (const std::exception& e) {
    std::cerr << "dromland2: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}

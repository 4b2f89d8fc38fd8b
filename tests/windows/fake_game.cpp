// A stand-in for QAV9J.exe in the tests of dromland2's Fly on Windows: writes to the file that
// FAKE_GAME_OUT names the arguments it got (one a line, as the C library reads them) and what its
// standard input is, then exits with the code FAKE_GAME_EXIT names (0 without it).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* out = std::getenv("FAKE_GAME_OUT");
  std::FILE* f = out ? std::fopen(out, "wb") : nullptr;
  if (!f) return 3;
  long landBytes = -1;  // the landscape file's, while the game runs
  for (int i = 1; i < argc; ++i) {
    std::fprintf(f, "%s\n", argv[i]);
    if (std::strncmp(argv[i], "--land=", 7) == 0) {
      if (std::FILE* land = std::fopen(argv[i] + 7, "rb")) {
        std::fseek(land, 0, SEEK_END);
        landBytes = std::ftell(land);
        std::fclose(land);
      }
    }
  }
  std::fprintf(f, "land: %ld bytes\n", landBytes);
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const bool device =
      in != nullptr && in != INVALID_HANDLE_VALUE && GetFileType(in) == FILE_TYPE_CHAR;
  std::fprintf(f, "stdin: %s, %s\n", device ? "a device" : "no device",
               std::getchar() == EOF ? "at its end" : "with input");
  std::fclose(f);
  const char* code = std::getenv("FAKE_GAME_EXIT");
  return code ? std::atoi(code) : 0;
}

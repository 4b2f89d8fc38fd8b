#include "fly.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "data_folder.h"
#include "exit_codes.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace dromland2 {

namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "QAV9J";
#ifdef _WIN32
constexpr const char* kGameFile = "QAV9J.exe";
#else
constexpr const char* kGameFile = kGame;
#endif

// A landscape file of our own in the temporary folder, removed with this object.
class TempLandFile {
 public:
  TempLandFile() {
    std::error_code ec;
    const fs::path folder = fs::temp_directory_path(ec);
    if (ec) {
      const char* named = std::getenv("TMPDIR");
      throw ConvertError("Cannot use the temporary folder \"" + std::string(named ? named : "") +
                         "\" (TMPDIR): " + ec.message());
    }
#ifdef _WIN32
    // A name of its own, made only where nothing has it (Windows has no mkstemps).
    static std::atomic<unsigned> made{0};
    int fd = -1;
    fs::path name;
    for (int i = 0; i < 100 && fd < 0; ++i) {
      name = folder /
             ("dromland2-fly-" + std::to_string(_getpid()) + "-" + std::to_string(made++) + ".ln2");
      fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      throw ConvertError("Cannot make a landscape file in the temporary folder \"" +
                         folder.string() + "\": " + std::strerror(errno));
    }
    _close(fd);
    path_ = name.string();
#else
    std::string name = (folder / "dromland2-fly-XXXXXX.ln2").string();
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) {
      throw ConvertError("Cannot make a landscape file in the temporary folder \"" +
                         folder.string() + "\": " + std::strerror(errno));
    }
    ::close(fd);
    path_ = name;
#endif
  }
  ~TempLandFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  TempLandFile(const TempLandFile&) = delete;
  TempLandFile& operator=(const TempLandFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#ifdef _WIN32
// While `dromland2 --fly` waits for the game, Ctrl+C and Ctrl+Break reach the game from the
// console, which ends as it does by Esc, and dromland2 stays to clean up.
BOOL WINAPI StayForTheGame(DWORD type) { return type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT; }

class PassSignalsOn {
 public:
  explicit PassSignalsOn(GameProcess) { SetConsoleCtrlHandler(StayForTheGame, TRUE); }
  ~PassSignalsOn() { SetConsoleCtrlHandler(StayForTheGame, FALSE); }
  PassSignalsOn(const PassSignalsOn&) = delete;
  PassSignalsOn& operator=(const PassSignalsOn&) = delete;
};

// The exit code of `game`, once it has ended; the handle is closed.
int WaitFor(GameProcess game) {
  DWORD code = 0;
  if (WaitForSingleObject(game, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(game, &code))
    code = 0;  // nothing to tell
  CloseHandle(game);
  return static_cast<int>(code);
}

// `text` (in the code page of the command line) as Windows' wide text.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

// The system's words for a Windows error.
std::string SystemReason(DWORD error) {
  char* text = nullptr;
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string reason = n > 0 ? std::string(text, n) : "error " + std::to_string(error);
  LocalFree(text);
  while (!reason.empty() &&
         (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return reason;
}
#else
// The game's process while `dromland2 --fly` waits for it: the signals a terminal or a session
// sends to dromland2 go to the game, which ends as it does by Esc, and dromland2 stays to clean up.
volatile sig_atomic_t gGame = 0;
void PassOn(int sig) {
  if (gGame > 0) ::kill(static_cast<pid_t>(gGame), sig);
}

class PassSignalsOn {
 public:
  explicit PassSignalsOn(pid_t game) {
    gGame = static_cast<sig_atomic_t>(game);
    struct sigaction pass {};
    pass.sa_handler = PassOn;
    sigemptyset(&pass.sa_mask);
    ::sigaction(SIGTERM, &pass, &term_);
    ::sigaction(SIGHUP, &pass, &hup_);
    // Ctrl+C and Ctrl+\ reach the game from the terminal itself.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &int_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~PassSignalsOn() {
    ::sigaction(SIGTERM, &term_, nullptr);
    ::sigaction(SIGHUP, &hup_, nullptr);
    ::sigaction(SIGINT, &int_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
    gGame = 0;
  }
  PassSignalsOn(const PassSignalsOn&) = delete;
  PassSignalsOn& operator=(const PassSignalsOn&) = delete;

 private:
  struct sigaction term_ {
  }, hup_{}, int_{}, quit_{};
};

// The wait status of `pid`, once it has ended.
int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 0;  // not ours to wait for: nothing to tell
  }
  return status;
}
#endif

// What the game's exit code `code` leaves to be told, which it cannot say itself; "" for none.
std::string ExitProblem(const std::string& game, int code) {
  switch (code) {
    case qavlib::kExitUsage:
      return game + " refused the command line it was given (exit code " +
             std::to_string(qavlib::kExitUsage) +
             "): it may be older than this dromland2 and not know --land.";
    case qavlib::kExitNoData:
      return game + " could not enter its data folder (exit code " +
             std::to_string(qavlib::kExitNoData) + ").";
    default: return "";
  }
}

}  // namespace

std::string GameProgram() {
  const fs::path program = qavlib::ProgramFile();
  if (!program.empty()) {
    const fs::path beside = program.parent_path() / kGameFile;
    std::error_code ec;
#ifdef _WIN32
    if (fs::is_regular_file(beside, ec)) return beside.string();
#else
    if (fs::is_regular_file(beside, ec) && ::access(beside.c_str(), X_OK) == 0) {
      return beside.string();
    }
#endif
  }
  return kGame;
}

std::vector<std::string> FlyCommand(const std::string& land, const std::string& dataFolder,
                                    const std::vector<std::string>& gameArgs) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(land, ec);
  std::vector<std::string> command = {GameProgram(), "--data=" + dataFolder,
                                      "--land=" + (ec ? land : absolute.string())};
  if (!gameArgs.empty()) {
    command.push_back("--");
    command.insert(command.end(), gameArgs.begin(), gameArgs.end());
  }
  return command;
}

#ifdef _WIN32
namespace {

// The command line of `command` that Windows' programs read back as these words.
std::wstring QuotedCommandLine(const std::vector<std::string>& command) {
  std::wstring line;
  for (const std::string& word : command) {
    const std::wstring arg = Wide(word);
    if (!line.empty()) line += L' ';
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
      line += arg;
      continue;
    }
    // In quotes; backslashes count only before a quote, where each is doubled, and the quote is
    // escaped with one more.
    line += L'"';
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
      if (c == L'\\') {
        ++backslashes;
        continue;
      }
      line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
      backslashes = 0;
      line += c;
    }
    line.append(2 * backslashes, L'\\');
    line += L'"';
  }
  return line;
}

}  // namespace

GameProcess StartGame(const std::vector<std::string>& command) {
  const std::string& program = command.front();
  std::wstring line = QuotedCommandLine(command);
  // Standard input NUL, whose end the game takes for Enter; the output and errors this
  // program's. Only handles made inheritable are passed on; ours are duplicated so.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
  const auto passed = [](DWORD which) {
    const HANDLE own = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (own == nullptr || own == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
      return HANDLE(nullptr);
    return copy;
  };
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = nul == INVALID_HANDLE_VALUE ? nullptr : nul;
  start.hStdOutput = passed(STD_OUTPUT_HANDLE);
  start.hStdError = passed(STD_ERROR_HANDLE);
  // A painter in the window has no console: the game gets none either, rather than one popping up.
  const DWORD flags = GetConsoleWindow() == nullptr ? CREATE_NO_WINDOW : 0;
  PROCESS_INFORMATION made{};
  // A bare name is looked for as Windows looks (beside this program, then the PATH, .exe added).
  const BOOL ok = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                 nullptr, &start, &made);
  const DWORD error = GetLastError();
  for (HANDLE h : {start.hStdInput, start.hStdOutput, start.hStdError})
    if (h != nullptr) CloseHandle(h);
  if (!ok) throw ConvertError("Cannot start the game \"" + program + "\": " + SystemReason(error));
  CloseHandle(made.hThread);
  return made.hProcess;
}

bool GameEnded(GameProcess game, std::optional<int>& status) {
  if (WaitForSingleObject(game, 0) == WAIT_TIMEOUT) return false;
  DWORD code = 0;
  status.reset();
  if (GetExitCodeProcess(game, &code)) status = static_cast<int>(code);
  CloseHandle(game);
  return true;
}

std::string GameEndProblem(const std::string& program, int status) {
  const std::string game = "The game \"" + program + "\"";
  const DWORD code = static_cast<DWORD>(status);
  // Windows ends a program that failed as a whole with the exception's status.
  if (code >= 0xC0000000u) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    return game + " was ended by the exception " + hex + ".";
  }
  return ExitProblem(game, status);
}

int ExitCodeOf(int status) { return status; }
#else
GameProcess StartGame(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const std::string& program = command.front();
  // A bare name is looked for on the PATH; a path is taken as it is.
  const int error = program.find('/') == std::string::npos
                        ? posix_spawnp(&pid, program.c_str(), &files, &attr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  if (error != 0) {
    throw ConvertError("Cannot start the game \"" + program + "\": " + std::strerror(error));
  }
  return pid;
}

std::string GameEndProblem(const std::string& program, int status) {
  const std::string game = "The game \"" + program + "\"";
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    return game + " was ended by signal " + std::to_string(sig) + " (" + strsignal(sig) + ").";
  }
  if (!WIFEXITED(status)) return "";
  // 127: the child of a spawn that could not run the program.
  if (WEXITSTATUS(status) == 127) return game + " could not be run (exit code 127).";
  return ExitProblem(game, WEXITSTATUS(status));
}

int ExitCodeOf(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

bool GameEnded(GameProcess game, std::optional<int>& status) {
  int got = 0;
  const pid_t ended = waitpid(game, &got, WNOHANG);
  if (ended == 0 || (ended < 0 && errno == EINTR)) return false;
  status.reset();
  if (ended > 0) status = got;
  return true;
}
#endif

int RunFly(const std::string& picture, const std::vector<std::string>& gameArgs,
           const std::string& dataFolder, Reporter& reporter, std::ostream& err) {
  try {
    const TempLandFile land;
    Button1Click(picture, land.Path(), reporter);
    const std::vector<std::string> command = FlyCommand(land.Path(), dataFolder, gameArgs);
    const GameProcess game = StartGame(command);
    int status;
    {
      const PassSignalsOn pass(game);
      status = WaitFor(game);
    }
    const std::string problem = GameEndProblem(command.front(), status);
    if (!problem.empty()) err << "dromland2: " << problem << std::endl;
    return ExitCodeOf(status);
  } catch (const std::exception& e) {  // ConvertError, or a failure of the library's own
    err << "dromland2: " << e.what() << std::endl;
    return qavlib::kExitConverterFailed;
  }
}

}  // namespace dromland2

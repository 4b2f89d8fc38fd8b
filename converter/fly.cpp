#include "fly.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "data_folder.h"
#include "exit_codes.h"

extern char** environ;

namespace dromland2 {

namespace {

namespace fs = std::filesystem;

constexpr const char* kGame = "QAV9J";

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
    std::string name = (folder / "dromland2-fly-XXXXXX.ln2").string();
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) {
      throw ConvertError("Cannot make a landscape file in the temporary folder \"" +
                         folder.string() + "\": " + std::strerror(errno));
    }
    ::close(fd);
    path_ = name;
  }
  ~TempLandFile() { ::unlink(path_.c_str()); }
  TempLandFile(const TempLandFile&) = delete;
  TempLandFile& operator=(const TempLandFile&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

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

}  // namespace

std::string GameProgram() {
  const fs::path program = qavlib::ProgramFile();
  if (!program.empty()) {
    const fs::path beside = program.parent_path() / kGame;
    std::error_code ec;
    if (fs::is_regular_file(beside, ec) && ::access(beside.c_str(), X_OK) == 0) {
      return beside.string();
    }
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

pid_t StartGame(const std::vector<std::string>& command) {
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
  switch (WEXITSTATUS(status)) {
    case qavlib::kExitUsage:
      return game + " refused the command line it was given (exit code " +
             std::to_string(qavlib::kExitUsage) +
             "): it may be older than this dromland2 and not know --land.";
    case qavlib::kExitNoData:
      return game + " could not enter its data folder (exit code " +
             std::to_string(qavlib::kExitNoData) + ").";
    case 127:  // the child of a spawn that could not run the program
      return game + " could not be run (exit code 127).";
    default: return "";
  }
}

int ExitCodeOf(int status) {
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int RunFly(const std::string& picture, const std::vector<std::string>& gameArgs,
           const std::string& dataFolder, Reporter& reporter, std::ostream& err) {
  try {
    const TempLandFile land;
    Button1Click(picture, land.Path(), reporter);
    const std::vector<std::string> command = FlyCommand(land.Path(), dataFolder, gameArgs);
    const pid_t game = StartGame(command);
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

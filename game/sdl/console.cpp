// Stop signals and the console: Ctrl+C and kill as Esc during play, the Enter prompt, and the
// message box of a fatal error. Windows has its own in console_windows.cpp.
#ifndef _WIN32
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform_sdl.h"
#include "runerror.h"

namespace qav {

#ifndef _WIN32
// ---------------------------------------------------------------- stop signals

namespace {

// The only state a signal handler may touch; the event pump and the console read act on it.
volatile std::sig_atomic_t gStopSignal = 0;
bool gSignalsTaken = false;  // by one platform at a time
struct sigaction gOldInt, gOldTerm;

extern "C" void OnStopSignal(int) { gStopSignal = 1; }

// SDL may show its message box from a process of its own, forked for it: that process ends with
// the program, whatever ends the program.
pid_t gBoxParent = 0;
extern "C" void BoxForkPrepare() { gBoxParent = getpid(); }
extern "C" void BoxForkChild() {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != gBoxParent) _exit(0);  // the program ended before the line above
}

}  // namespace

void SdlPlatform::TakeStopSignals() {
  if (gSignalsTaken) return;
  gStopSignal = 0;
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &gOldInt);
  sigaction(SIGTERM, &sa, &gOldTerm);
  gSignalsTaken = signalsOwned_ = true;
}

void SdlPlatform::ReleaseStopSignals() {
  if (!signalsOwned_) return;
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
  gSignalsTaken = signalsOwned_ = false;
}

bool SdlPlatform::StopSignalled() {
  if (!gStopSignal) return false;
  gStopSignal = 0;
  return true;
}
#endif

void SdlPlatform::TakeStopRequest() {
  if (StopSignalled()) stopPending_ = true;
  if (!stopPending_) return;
  stopPending_ = false;
  // During play a request to stop is the player's Esc; before it, nothing is left to lose.
  if (KeyboardInstalled()) {
    SetPauseKey(false);
    SetPauseFocus(false);
    QueueKey(Make(Scan::Esc));
    QueueKey(Break(Scan::Esc));
  } else {
    NoSound();  // a warning beep may be sounding
    throw ProgramExit(0);
  }
}

void SdlPlatform::Write(const std::string& text) { std::cout << text << std::flush; }

void SdlPlatform::WriteError(const std::string& text) { std::cerr << text << std::flush; }

std::string FatalBoxText(const std::string& text) {
  const char* off = std::getenv("QAV9J_NO_MESSAGE_BOX");
  if (off && *off && std::string(off) != "0") return "";
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  return text + "\n\nQAV9J reads its data files from the folder it plays in" +
         (folder.empty() ? "." : ", which was:\n" + folder);
}

#ifndef _WIN32
bool SdlPlatform::ReadLine(std::string& line) {
  // Without a display the player would press Enter for nothing: say so before the prompt.
  EnsureVideo();
  if (enterHint_ && isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
    // On a terminal the start-up would otherwise look hung.
    std::cerr << "QAV9J: press Enter to start the game (Esc ends it). To take off, open the\n"
                 "engine with Up and lift the nose for a moment with comma or Left."
              << std::endl;
    enterHint_ = false;
  }
  // Byte by byte, with an eye on the stop signals while the player thinks.
  line.clear();
  for (;;) {
    TakeStopRequest();
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, 50);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    char c = 0;
    const ssize_t n = ready < 0 ? -1 : read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return !line.empty();  // the end of input (or an unreadable console)
    if (c == '\n') return true;
    line += c;
  }
}

void SdlPlatform::FatalBox(const std::string& text) {
  // A player who started the game from a desktop has no terminal to read the message on.
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return;
  const std::string shown = FatalBoxText(text);
  if (shown.empty()) return;
  // While the box is up a stop signal ends the program, and the box with it.
  static const bool forkHandled = pthread_atfork(BoxForkPrepare, nullptr, BoxForkChild) == 0;
  (void)forkHandled;
  struct sigaction plain {
  }, oldInt{}, oldTerm{};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(SIGINT, &plain, &oldInt);
  sigaction(SIGTERM, &plain, &oldTerm);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QAV9J", shown.c_str(), window_);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
}
#endif

}  // namespace qav

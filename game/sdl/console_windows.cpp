// Windows' stop signals and console: Ctrl+C and Ctrl+Break as Esc during play, the Enter prompt
// read beside the wait, and Windows' own message box of a fatal error.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "platform_sdl.h"
#include "runerror.h"
#include "windows_console.h"

namespace qav {

namespace {

// Set by the handler, which Windows calls on a thread of its own.
std::atomic<bool> gStopSignal{false};
bool gSignalsTaken = false;  // by one platform at a time

BOOL WINAPI OnConsoleCtrl(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;  // closing, logging off
  gStopSignal = true;
  return TRUE;
}

// Standard input, read by a thread of its own so that the prompt keeps an eye on the stop
// signals: a console read cannot be waited on for a line. Never destroyed, since that thread may
// still be reading when the program ends.
struct Input {
  std::mutex mutex;
  std::condition_variable arrived;
  std::string bytes;
  bool ended = false;
  bool reading = false;
};

Input& TheInput() {
  static Input* input = new Input;
  return *input;
}

void ReadInput(Input* input) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buffer[256];
  for (;;) {
    DWORD n = 0;
    const bool ok = in != nullptr && in != INVALID_HANDLE_VALUE &&
                    ReadFile(in, buffer, sizeof buffer, &n, nullptr);
    // Ctrl+C cuts a console read short; the handler has the say.
    if (!ok && GetLastError() == ERROR_OPERATION_ABORTED) continue;
    const std::lock_guard<std::mutex> lock(input->mutex);
    if (!ok || n == 0) {
      input->ended = true;
      input->arrived.notify_all();
      return;
    }
    input->bytes.append(buffer, n);
    input->arrived.notify_all();
  }
}

}  // namespace

void SdlPlatform::TakeStopSignals() {
  if (gSignalsTaken) return;
  gStopSignal = false;
  SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
  gSignalsTaken = signalsOwned_ = true;
}

void SdlPlatform::ReleaseStopSignals() {
  if (!signalsOwned_) return;
  SetConsoleCtrlHandler(OnConsoleCtrl, FALSE);
  gSignalsTaken = signalsOwned_ = false;
}

bool SdlPlatform::StopSignalled() { return gStopSignal.exchange(false); }

bool SdlPlatform::ReadLine(std::string& line) {
  // Without a display the player would press Enter for nothing: say so before the prompt.
  EnsureVideo();
  if (enterHint_ && qavlib::OnConsole(STD_INPUT_HANDLE) && qavlib::OnConsole(STD_ERROR_HANDLE)) {
    std::cerr << "QAV9J: press Enter to start the game (Esc ends it). To take off, open the\n"
                 "engine with Up and lift the nose for a moment with comma or Left."
              << std::endl;
    enterHint_ = false;
  }
  line.clear();
  Input& input = TheInput();
  std::unique_lock<std::mutex> lock(input.mutex);
  if (!input.reading) {
    input.reading = true;
    std::thread(ReadInput, &input).detach();
  }
  for (;;) {
    lock.unlock();
    TakeStopRequest();
    lock.lock();
    const size_t end = input.bytes.find('\n');
    if (end != std::string::npos) {
      line.append(input.bytes, 0, end);
      input.bytes.erase(0, end + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();  // a console's line ends so
      return true;
    }
    if (input.ended) {
      line += input.bytes;
      input.bytes.clear();
      return !line.empty();
    }
    input.arrived.wait_for(lock, std::chrono::milliseconds(50));
  }
}

void SdlPlatform::FatalBox(const std::string& text) {
  // A player who started the game from a desktop has no console to read the message on.
  if (qavlib::OnConsole(STD_INPUT_HANDLE) && qavlib::OnConsole(STD_OUTPUT_HANDLE)) return;
  const std::string shown = FatalBoxText(text);
  if (shown.empty()) return;
  // While the box is up Ctrl+C ends the program, and the box with it, as Windows ends any.
  if (signalsOwned_) SetConsoleCtrlHandler(OnConsoleCtrl, FALSE);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "QAV9J", shown.c_str(), window_);
  if (signalsOwned_) SetConsoleCtrlHandler(OnConsoleCtrl, TRUE);
}

}  // namespace qav

// Playing a converted landscape at once: the game started in a process of its own over it, by
// the preview's Fly button and by `dromland2 --fly`.
#pragma once

#include <sys/types.h>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"

namespace dromland2 {

// A game started by StartGame: its process id, on Windows its process handle; a
// value-initialised one is none.
#ifdef _WIN32
using GameProcess = void*;
#else
using GameProcess = pid_t;
#endif

// The game to play with: the QAV9J beside this program (QAV9J.exe on Windows), else the one on
// the PATH ("QAV9J").
std::string GameProgram();

// The game's whole command line to play the landscape file `land` over the data folder
// `dataFolder`: GameProgram(), --data=, --land= (an absolute path, so that no name is taken for a
// world of the data folder), then "--" and `gameArgs` when there are any, which the game takes
// as its own arguments and never as options.
std::vector<std::string> FlyCommand(const std::string& land, const std::string& dataFolder,
                                    const std::vector<std::string>& gameArgs);

// Starts `command` (its program, then its arguments) in a process of its own, through no shell:
// standard input /dev/null, whose end the game takes for Enter, every signal at its default. On
// Windows through CreateProcessW, the arguments quoted as its programs read them, standard input
// NUL, and without a console window of its own when this program has none. Returns the process;
// throws ConvertError naming the program and the reason when it cannot be started (and leaves no
// process behind).
GameProcess StartGame(const std::vector<std::string>& command);

// Whether `game` has ended, without waiting. Once it has, `status` is its wait status (on Windows
// its exit code), or none when the system cannot tell, and the process is let go.
bool GameEnded(GameProcess game, std::optional<int>& status);

// What the end of the game `program` (its wait status) leaves a painter to be told, who may have
// no terminal: empty when it ended normally or has said why itself (a run-time error or a failure
// of its own, in its message box), else one sentence.
std::string GameEndProblem(const std::string& program, int status);

// The exit code a wait status stands for: the program's own, or 128 and the signal's number (on
// Windows the status is the exit code).
int ExitCodeOf(int status);

// `dromland2 --fly PICTURE [-- ARGUMENT...]`: converts PICTURE (reporting to `reporter`) into a
// landscape file of its own in the temporary folder, plays it with the game's `gameArgs`, waits
// for the game's end and removes the file, also when the conversion or the game fails; nothing
// is written beside the picture. Ctrl+C goes to the game, which ends as by Esc; SIGTERM and
// SIGHUP are passed on to it (on Windows Ctrl+C and Ctrl+Break reach it from the console). Returns
// the game's exit code, or 1 with a line on `err` when the picture cannot be converted or the game
// not started.
int RunFly(const std::string& picture, const std::vector<std::string>& gameArgs,
           const std::string& dataFolder, Reporter& reporter, std::ostream& err);

}  // namespace dromland2

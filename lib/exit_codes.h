// The programs' exit codes, each defined once. QAV9J and qav9j-sim take theirs from BSD's
// sysexits; dromland2 keeps those its manual has always given. A run-time error of the game
// exits with its own number (game/runerror.h).
#pragma once

namespace qavlib {

constexpr int kExitUsage = 64;     // a command line the program cannot act on (EX_USAGE)
constexpr int kExitBadInput = 65;  // a key file or recording that cannot be used (EX_DATAERR)
constexpr int kExitNoData = 66;    // the data folder cannot be entered (EX_NOINPUT)
constexpr int kExitDigest = 69;    // the digest library failed (EX_UNAVAILABLE)
constexpr int kExitReplay = 70;    // a replay differs from its recording (EX_SOFTWARE)
constexpr int kExitOutput = 74;    // an output file cannot be written (EX_IOERR)

// dromland2's own.
constexpr int kExitConverterFailed = 1;  // a picture or landscape file not read or written
constexpr int kExitConverterUsage = 2;   // wrong arguments

}  // namespace qavlib

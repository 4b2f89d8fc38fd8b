// Where a program finds the game's data files when it is not told: share/qav9j beside the
// folder of an installed program, else the data folder of the build it came from. On Windows the
// program's own folder, where the zip lays them.
#pragma once

#include <filesystem>
#include <string>

namespace qavlib {

// This program's own file (from /proc/self/exe, or GetModuleFileNameW); empty when it cannot
// be told.
std::filesystem::path ProgramFile();

// For the program `program`: its installation's share/qav9j when that is a folder, else
// `buildData`; on Windows the program's folder.
std::filesystem::path DataFolderFor(const std::filesystem::path& program,
                                    const std::filesystem::path& buildData);

// The landscape file --land's value names. A value with no "/" that does not end in ".ln2" (in
// any case) is one of the data folder's worlds, NAME.ln2 there; any other names a file from where
// the player is, which the caller resolves before the data folder is entered.
struct LandChoice {
  std::string name;  // as the game's messages name it: the value, or NAME.ln2
  bool inDataFolder = false;
};
LandChoice ChooseLand(const std::string& value);

}  // namespace qavlib

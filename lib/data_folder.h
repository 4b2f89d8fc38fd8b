// Where a program finds the game's data files when it is not told: share/qav9j beside the
// folder of an installed program, else the data folder of the build it came from.
#pragma once

#include <filesystem>

namespace qavlib {

// This program's own file (from /proc/self/exe); empty when it cannot be told.
std::filesystem::path ProgramFile();

// For the program `program`: its installation's share/qav9j when that is a folder, else
// `buildData`.
std::filesystem::path DataFolderFor(const std::filesystem::path& program,
                                    const std::filesystem::path& buildData);

}  // namespace qavlib

// The user's folders on Windows, from the known-folder API: where the settings and the
// screenshots go.
#pragma once

#include <filesystem>

namespace qav {

// The roaming application data folder (%APPDATA%); empty when Windows cannot tell.
std::filesystem::path AppDataFolder();
// The user's Pictures folder; empty when Windows cannot tell.
std::filesystem::path PicturesKnownFolder();

}  // namespace qav

#include "known_folder.h"

#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

namespace qav {

namespace {

std::filesystem::path KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) folder = path;
  CoTaskMemFree(path);  // also after a failure
  return folder;
}

}  // namespace

std::filesystem::path AppDataFolder() { return KnownFolder(FOLDERID_RoamingAppData); }

std::filesystem::path PicturesKnownFolder() { return KnownFolder(FOLDERID_Pictures); }

}  // namespace qav

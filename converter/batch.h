// Converting a whole folder of pictures on the command line.
#pragma once

#include <iosfwd>
#include <string>

namespace dromland2 {

// Converts every .bmp and .png file in `folder` (not its subfolders), in name order, to a .ln2
// of the same base name beside it. One line per picture: on `out` when it was converted, on
// `err` when it failed. Returns the exit code: 0 when every picture was converted (or there
// were none), 1 when any failed or the folder cannot be read.
int RunBatch(const std::string& folder, std::ostream& out, std::ostream& err);

}  // namespace dromland2

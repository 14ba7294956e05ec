#pragma once

#include "check/CheckSequence.h"
#include "check/Mending.h"

namespace pravik {

// Checks the photo; when it fails the background or face rules and the caller asked, first cuts a
// closer frame around a distant face and makes a backdrop that is not white enough white, then
// checks the mended photo in its place (prepared, when asked, after the mending), as the prepared
// check does; `mending` says what was done or why the backdrop was left. A photo that no step could
// mend keeps its own verdict. No exception leaves it.
CheckResult RunMendedCheck(std::span<const unsigned char> bytes, const std::string& name,
                           const CheckOptions& options, const MendOptions& mend);

// The same over a file (read whole up to the bytes a photo to be prepared may have, when preparing).
CheckResult RunMendedCheck(const std::filesystem::path& path, const CheckOptions& options,
                           const MendOptions& mend);

} // namespace pravik

#pragma once

#include "cli/BatchRunner.h"

#include <opencv2/objdetect.hpp>

namespace pravik {

// One photo of a batch: the check (never writing the working file), then the export and the
// explanation image that the options ask for. Nothing escapes it.
PhotoReport ProcessPhoto(const std::filesystem::path& file, const std::string& outputStem,
                         const BatchOptions& options, cv::CascadeClassifier* cascade);

} // namespace pravik

#pragma once

#include "check/Mending.h"
#include "serve/Answer.h"
#include "serve/BoundedBody.h"
#include "serve/Routes.h"
#include "serve/ServeOptions.h"

#include <opencv2/objdetect.hpp>

#include <string>

namespace pravik {

// A worker's part of a photo request: the form parsed, the photo checked (mended first as `mend`
// asks), the route's answer with the `parts` asked for. Nothing escapes it: a failure is an answer too.
Answer RunCheckJob(Route route, const std::string& contentType, BoundedBody body, const MendOptions& mend,
                   AnswerParts parts, const ServeOptions& options, cv::CascadeClassifier* cascade);

} // namespace pravik

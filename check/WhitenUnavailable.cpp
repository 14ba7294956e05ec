/*
 * Answers every whitening request with the same refusal, leaving photo and cascade untouched.
 */
#include "check/WhitenBackdrop.h"

namespace pravik {

bool WhiteningAvailable()
{
    return false;
}

WhitenOutcome WhitenBackdrop(const cv::Mat&, cv::CascadeClassifier&)
{
    return {std::nullopt, WhitenRefusal{WhitenRefusalReason::Unavailable, 0}};
}

} // namespace pravik

#include "check/WhitenBackdrop.h"

namespace pravik {

WhitenOutcome WhitenBackdrop(const cv::Mat&, cv::CascadeClassifier&)
{
    return {std::nullopt, WhitenRefusal{WhitenRefusalReason::Unavailable, 0}};
}

} // namespace pravik

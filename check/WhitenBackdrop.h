#pragma once

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace pravik {

// Why a backdrop was not made white, in the order the step tests them.
enum class WhitenRefusalReason {
    NoFace,
    SecondFace,
    BackdropNotPlain,
    FaceLikeBackdrop,
    SeveralFigures,
    NotAtBottom,
    ClothesLikeBackdrop,
    TakesPerson,
    Unavailable, // a build without the filters the step needs
};

struct WhitenRefusal {
    WhitenRefusalReason reason = WhitenRefusalReason::NoFace;
    double figure = 0; // what was measured, in the unit of the reason's details
};

struct Whitening {
    cv::Mat image;           // the photo, its backdrop white; the photo's size and type
    cv::Vec3b backdrop;      // the backdrop's colour found, BGR, at the middle of the top edge
    double changedShare = 0; // percent of the pixels whose value changed
};

struct WhitenOutcome {
    std::optional<Whitening> whitened;
    std::optional<WhitenRefusal> refused;
};

// The limits behind the refusals.
inline constexpr double kMaxOffBackdropShare = 3.0; // percent of the border off the smooth colour
inline constexpr double kMinFaceContrast = 45.0;    // levels between the face's and backdrop's colour
inline constexpr double kMinBottomReach = 0.1;      // the person's width at the bottom, in face widths
inline constexpr double kMinBottomWidth = 1.2;      // ... below which the clothes were taken for the backdrop
inline constexpr double kMaxTakenShare = 0.5;       // percent of the person that would turn white
inline constexpr double kMinFigureShare = 0.3;      // percent of the photo a separate figure covers

// Replaces the backdrop behind the one person of a BGR photo with white, leaving every pixel that
// is wholly the person's as it was and the face's rectangle untouched; or refuses, with the reason,
// when the backdrop is not plain enough or the person cannot be told from it. The result depends on
// the photo alone. OpenCV's exceptions and std::bad_alloc pass through.
WhitenOutcome WhitenBackdrop(const cv::Mat& photo, cv::CascadeClassifier& cascade);

// False in a build without the filters the whitening needs, which then refuses every photo.
bool WhiteningAvailable();

// Stable names for scripts ("second-face", ...), the candidate's message and the figure behind it.
std::string_view WhitenRefusalName(WhitenRefusalReason reason);
std::string WhitenRefusalMessage(WhitenRefusalReason reason);
std::string WhitenRefusalDetails(const WhitenRefusal& refusal);

} // namespace pravik

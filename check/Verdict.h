#pragma once

#include <string_view>

namespace pravik {

// How a check ended; the order is the order in which the rules are tried.
enum class Verdict {
    Open,
    Size,
    PrepareSize, // more bytes or pixels than a photo to be prepared may have
    Seek,
    Read,
    Load,
    PassMark,
    Signature,
    MinSize,
    Background,
    Cascade,
    NoFace,
    MultipleFaces, // never given: a detection gives the biggest face alone
    FaceWidth,
    FaceHeight,
    LibraryError,
    WorkingFile,
    ExportSize,
    Pass,
};

// Accepted photos: those that passed every rule and those that carry the pass mark.
inline bool IsAccepted(Verdict verdict)
{
    return verdict == Verdict::Pass || verdict == Verdict::PassMark;
}

// Stable names for scripts: "no-face", "pass-mark", ...
std::string_view VerdictName(Verdict verdict);

} // namespace pravik

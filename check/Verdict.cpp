/*
 * Maps each verdict of a check to the fixed text that output such as the batch summary prints, so
 * renaming one changes what scripts read.
 */
#include "check/Verdict.h"

namespace pravik {

std::string_view VerdictName(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Open: return "open";
    case Verdict::Size: return "size";
    case Verdict::PrepareSize: return "prepare-size";
    case Verdict::Seek: return "seek";
    case Verdict::Read: return "read";
    case Verdict::Load: return "load";
    case Verdict::PassMark: return "pass-mark";
    case Verdict::Signature: return "signature";
    case Verdict::MinSize: return "min-size";
    case Verdict::Background: return "background";
    case Verdict::Cascade: return "cascade";
    case Verdict::NoFace: return "no-face";
    case Verdict::MultipleFaces: return "multiple-faces";
    case Verdict::FaceWidth: return "face-width";
    case Verdict::FaceHeight: return "face-height";
    case Verdict::LibraryError: return "library-error";
    case Verdict::WorkingFile: return "working-file";
    case Verdict::ExportSize: return "export-size";
    case Verdict::Pass: return "pass";
    }
    // Each enumerator returns above, so only a value cast from outside the enum gets here; with no
    // default label, compilers can warn when a new verdict lacks a case.
    return "unknown";
}

} // namespace pravik

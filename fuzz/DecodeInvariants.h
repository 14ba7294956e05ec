#pragma once

#include "check/DecodeBounds.h"
#include "check/LibjpegReading.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <optional>
#include <span>

namespace pravik::fuzz {

// What the size readers declare for one input, and libjpeg's own reading of it where that is the
// reference: a JPEG declared within the bounds. Requires on the way that libjpeg reads the size
// the JPEG header reader declares, no more scans, and an end marker only where the reader saw none.
struct DeclaredInput {
    std::optional<DeclaredImage> declared;
    std::optional<LibjpegReading> libjpeg;
};
DeclaredInput ReadDeclared(std::span<const unsigned char> bytes);

// Requires what the photo the decoder made of `bytes` must be (empty when it did not load): only
// what the bounds allow, at the declared size, 8-bit in three channels, never a JPEG whose data
// ran out.
void RequireDecodedAsDeclared(const DeclaredInput& input, const cv::Mat& photo);

// A JPEG without an end marker that loaded must load as loading the file `path`, which holds
// `bytes`, gives it. libjpeg-turbo can decode damaged data one way from a buffer and another from
// a file, so this is required only where libjpeg met no damaged data and the same bytes, ended,
// load alike both ways.
void RequireLoadedAsTheFile(std::span<const unsigned char> bytes, const DeclaredInput& input,
                            const cv::Mat& photo, const std::filesystem::path& path);

} // namespace pravik::fuzz

#pragma once

#include "tests/check/TestFiles.h"

#include <opencv2/core.hpp>

#include <string>

// Large photos and decode bombs for the tests and the benchmarks of preparing, made from the test
// photographs.
namespace pravik::test {

// A test photograph scaled up to about `megapixels`, with sensor-like noise of `noise` levels so
// that its JPEG takes the bytes a camera's would.
cv::Mat ScaledUp(const std::string& name, double megapixels, double noise = 0);

Bytes Jpeg(const cv::Mat& image, int quality, bool progressive = false);

// White padding either side, so that a portrait becomes a landscape photo.
cv::Mat Widened(const cv::Mat& image);

// The SOF dimensions of a baseline or progressive JPEG replaced: the decoder fills the rows that
// its data does not hold.
Bytes DeclaringSize(Bytes jpeg, int width, int height);

Bytes PaddedTo(Bytes bytes, std::size_t length);

// A progressive JPEG whose first scan is repeated up to `length` bytes: each repeat makes the
// decoder walk the whole image once more.
Bytes RepeatingItsFirstScan(const Bytes& progressive, std::size_t length);

// A 12-megapixel portrait of about 3 MB, as a phone takes it.
Bytes PhoneJpeg();

// A candidate standing back: a test photograph with as much again of its wall and clothes around
// it, so that the face is too narrow for the face rules.
Bytes DistantPortrait(const std::string& name, int quality = 97);

// The bombs: a JPEG of 40 KB that declares 100 megapixels; one that declares 65500 x 65500; a
// progressive JPEG of 40 MiB whose first scan repeats hundreds of times.
Bytes HundredMegapixelsIn40KB();
Bytes Header65500Square();
Bytes ManyScansAt40MB();

} // namespace pravik::test

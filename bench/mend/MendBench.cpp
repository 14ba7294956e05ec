// The mending steps on one core: whitening a photo 600 pixels tall (the target is 0.3 s), and
// framing a distant face beside one whole check of the same photo (the target is one check).
#include "check/CheckSequence.h"
#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/FrameFace.h"
#include "check/WhitenBackdrop.h"
#include "files/ProgramDirectory.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace {

const std::filesystem::path kGrey = std::filesystem::path(PRAVIK_TESTDATA_DIR) / "id_lightgrey_bg_01.jpg";
const std::filesystem::path kWhite = std::filesystem::path(PRAVIK_TESTDATA_DIR) / "id_white_01.jpg";

std::filesystem::path CascadePath()
{
    return pravik::GetProgramDirectory() + pravik::kCascadeFileName;
}

// The light grey studio photo at 450 x 600.
cv::Mat SixHundredPixels()
{
    cv::Mat photo = cv::imread(kGrey.string(), cv::IMREAD_COLOR), large;
    cv::resize(photo, large, {450, 600}, 0, 0, cv::INTER_CUBIC);
    return large;
}

// A studio photo with as much again of its wall and shirt around it: 720 x 960.
cv::Mat DistantPhoto()
{
    const cv::Mat photo = cv::imread(kWhite.string(), cv::IMREAD_COLOR);
    cv::Mat distant;
    cv::copyMakeBorder(photo, distant, photo.rows / 2, photo.rows / 2, photo.cols / 2, photo.cols / 2,
                       cv::BORDER_REPLICATE);
    return distant;
}

// One check of it, encoded to fit the size rule: framing's yardstick.
void CheckTheDistantPhoto(benchmark::State& state)
{
    cv::setNumThreads(1);
    auto cascade = pravik::LoadCascade(CascadePath());
    std::vector<unsigned char> jpeg;
    cv::imencode(".jpg", DistantPhoto(), jpeg, {cv::IMWRITE_JPEG_QUALITY, 40});
    pravik::CheckOptions options{CascadePath(), cascade.get()};
    for (auto _ : state)
        if (pravik::RunCheckSequence(jpeg, "p.jpg", options).verdict != pravik::Verdict::FaceWidth)
            state.SkipWithError("the distant photo did not reach the face rules");
    state.counters["bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(CheckTheDistantPhoto)->Unit(benchmark::kMillisecond);

void WhitenSixHundredPixels(benchmark::State& state)
{
    cv::setNumThreads(1);
    auto cascade = pravik::LoadCascade(CascadePath());
    const cv::Mat photo = SixHundredPixels();
    for (auto _ : state) {
        auto outcome = pravik::WhitenBackdrop(photo, *cascade);
        if (!outcome.whitened)
            state.SkipWithError("the photo was not whitened");
        benchmark::DoNotOptimize(outcome);
    }
}
BENCHMARK(WhitenSixHundredPixels)->Unit(benchmark::kMillisecond);

// The face found and the frame cut, on the same photo decoded.
void FrameADistantFace(benchmark::State& state)
{
    cv::setNumThreads(1);
    auto cascade = pravik::LoadCascade(CascadePath());
    const cv::Mat distant = DistantPhoto();
    for (auto _ : state) {
        const pravik::FaceOutcome faces = pravik::CheckFaceRules(distant, *cascade);
        auto frame = faces.face ? pravik::FrameForFace(distant.size(), *faces.face) : std::nullopt;
        if (!frame)
            state.SkipWithError("no frame");
        benchmark::DoNotOptimize(distant(*frame).clone());
    }
}
BENCHMARK(FrameADistantFace)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

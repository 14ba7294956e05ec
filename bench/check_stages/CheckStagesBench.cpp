// One check of a passing test portrait, whole and stage by stage, on one core.
#include "check/CheckSequence.h"
#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/MeasureBackground.h"
#include "check/NormalisePortrait.h"
#include "check/PhotoDecoder.h"
#include "check/PhotoFile.h"
#include "check/PreparePhoto.h"
#include "check/ReducedDecode.h"
#include "check/WorkingJpeg.h"
#include "files/ProgramDirectory.h"

#include "tests/check/LargePhotos.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

namespace {

const std::filesystem::path kPhoto = std::filesystem::path(PRAVIK_TESTDATA_DIR) / "id_white_01.jpg";

std::filesystem::path CascadePath()
{
    return pravik::GetProgramDirectory() + pravik::kCascadeFileName;
}

// For the stages that start from pixels: called ahead of their loops, it keeps reading and
// decoding out of their times.
cv::Mat LoadedPhoto()
{
    return pravik::DecodePhoto(pravik::ReadPhotoFile(kPhoto).bytes).image;
}

void WholeCheck(benchmark::State& state)
{
    // Loaded once and lent to each check through a raw pointer, so this owner must outlive the
    // loop.
    auto cascade = pravik::LoadCascade(CascadePath());
    pravik::CheckOptions options{CascadePath(), cascade.get()};
    for (auto _ : state) {
        auto result = pravik::RunCheckSequence(kPhoto, options);
        // A rejected photo may have skipped later stages, so any verdict but Pass marks the
        // benchmark as failed instead of giving a time that cannot be compared.
        if (result.verdict != pravik::Verdict::Pass)
            state.SkipWithError("id_white_01 did not pass");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(WholeCheck)->Unit(benchmark::kMillisecond);

// As the window does it: the cascade loaded afresh for the photo.
void WholeCheckLoadingCascade(benchmark::State& state)
{
    // With no cascade handed over, the check has only the path to load one from.
    pravik::CheckOptions options{CascadePath(), nullptr};
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik::RunCheckSequence(kPhoto, options));
}
BENCHMARK(WholeCheckLoadingCascade)->Unit(benchmark::kMillisecond);

void ReadAndDecode(benchmark::State& state)
{
    for (auto _ : state) {
        // The file is read again in every iteration, so its reading is part of the time.
        pravik::PhotoFile file = pravik::ReadPhotoFile(kPhoto);
        benchmark::DoNotOptimize(pravik::DecodePhoto(file.bytes));
    }
}
BENCHMARK(ReadAndDecode)->Unit(benchmark::kMillisecond);

// The photo without its end marker: libjpeg reads it once more to tell that its data is complete.
void DecodeWithoutEndMarker(benchmark::State& state)
{
    std::vector<unsigned char> bytes = pravik::ReadPhotoFile(kPhoto).bytes;
    // Cuts off the last two bytes, the length of a JPEG end marker (FF D9). The cut is made once,
    // outside the timed loop.
    bytes.resize(bytes.size() - 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik::DecodePhoto(bytes));
}
BENCHMARK(DecodeWithoutEndMarker)->Unit(benchmark::kMillisecond);

void Background(benchmark::State& state)
{
    const cv::Mat photo = LoadedPhoto();
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik::MeasureBackground(photo));
}
BENCHMARK(Background)->Unit(benchmark::kMillisecond);

void CascadeLoad(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik::LoadCascade(CascadePath()));
}
BENCHMARK(CascadeLoad)->Unit(benchmark::kMillisecond);

void Detection(benchmark::State& state)
{
    // Photo and cascade are ready before the loop, which leaves the face rules alone in the time.
    const cv::Mat photo = LoadedPhoto();
    auto cascade = pravik::LoadCascade(CascadePath());
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik::CheckFaceRules(photo, *cascade));
}
BENCHMARK(Detection)->Unit(benchmark::kMillisecond);

void CropAndEncode(benchmark::State& state)
{
    const cv::Mat photo = LoadedPhoto();
    auto cascade = pravik::LoadCascade(CascadePath());
    // Dereferenced without a test: this needs a photo in which the rules find a face, so a
    // replacement for kPhoto must have one too.
    const cv::Rect face = *pravik::CheckFaceRules(photo, *cascade).face;
    for (auto _ : state) {
        // Cropping and encoding are timed together, from a face rectangle found once.
        pravik::NormalisedPortrait portrait = pravik::NormalisePortrait(photo, face);
        benchmark::DoNotOptimize(pravik::EncodeWorkingJpeg(portrait.image));
    }
}
BENCHMARK(CropAndEncode)->Unit(benchmark::kMillisecond);

// A 12-megapixel phone JPEG of about 3 MB: prepared (decoded reduced, shrunk and encoded to fit),
// against WholeCheck above.
void PreparePhoneJpeg(benchmark::State& state)
{
    // Built before the loop, as making the JPEG costs time of its own.
    const pravik::test::Bytes phone = pravik::test::PhoneJpeg();
    for (auto _ : state) {
        auto prepared = pravik::PreparePhoto(phone);
        if (prepared.outcome != pravik::PrepareOutcome::Prepared)
            state.SkipWithError("the phone JPEG was not prepared");
        benchmark::DoNotOptimize(prepared);
    }
    state.counters["input_MB"] = phone.size() / 1e6;
}
BENCHMARK(PreparePhoneJpeg)->Unit(benchmark::kMillisecond);

// The same JPEG decoded through libjpeg's DCT scaling, and at its full size.
void DecodePhoneJpegReduced(benchmark::State& state)
{
    const pravik::test::Bytes phone = pravik::test::PhoneJpeg();
    for (auto _ : state)
        benchmark::DoNotOptimize(pravik::DecodeReduced(phone));
}
BENCHMARK(DecodePhoneJpegReduced)->Unit(benchmark::kMillisecond);

void DecodePhoneJpegFull(benchmark::State& state)
{
    const pravik::test::Bytes phone = pravik::test::PhoneJpeg();
    // IMREAD_ANYCOLOR keeps the file's own choice of grey or colour and asks for no reduced scale.
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::imdecode(phone, cv::IMREAD_ANYCOLOR));
}
BENCHMARK(DecodePhoneJpegFull)->Unit(benchmark::kMillisecond);

} // namespace

// Written out instead of BENCHMARK_MAIN, so that OpenCV's thread count is set before any benchmark
// runs.
int main(int argc, char** argv)
{
    cv::setNumThreads(1); // one core, as the targets are set
    benchmark::Initialize(&argc, argv);
    // Initialize takes the flags it knows out of argv; a leftover, such as a mistyped one, ends
    // the program with 1 before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

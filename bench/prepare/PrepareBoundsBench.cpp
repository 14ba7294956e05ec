// Time and peak memory of preparing large photos and decode bombs, one core. The peak is the
// process's resident peak during the runs above what it held before them (the input included in
// what it held), read from /proc.
#include "check/PreparePhoto.h"
#include "tests/check/LargePhotos.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <malloc.h>

#include <fstream>
#include <functional>
#include <string>

namespace {

// A field of /proc/self/status in kB, 0 where it cannot be read.
long StatusKilobytes(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0)
            return std::stol(line.substr(field.size() + 1));
    return 0;
}

// What making the input freed goes back to the system, and the resident peak back to what is left.
void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

const char* OutcomeName(pravik::PrepareOutcome outcome)
{
    switch (outcome) {
    case pravik::PrepareOutcome::Untouched: return "untouched";
    case pravik::PrepareOutcome::Prepared: return "prepared";
    case pravik::PrepareOutcome::Unprepared: return "unprepared";
    case pravik::PrepareOutcome::OutOfBounds: return "out of bounds";
    }
    return "";
}

// `run` over the input, its label what the last run said.
void Measure(benchmark::State& state, const pravik::test::Bytes& input,
             const std::function<std::string(const pravik::test::Bytes&)>& run)
{
    cv::setNumThreads(1);
    ResetPeak();
    const long before = StatusKilobytes("VmRSS");
    for (auto _ : state)
        state.SetLabel(run(input));
    state.counters["input_MB"] = input.size() / 1e6;
    state.counters["peak_MB"] = (StatusKilobytes("VmHWM") - before) / 1e3;
}

void Prepare(benchmark::State& state, pravik::test::Bytes (*make)())
{
    Measure(state, make(),
            [](const auto& bytes) { return OutcomeName(pravik::PreparePhoto(bytes).outcome); });
}

// What decoding the phone photo whole would take, for comparison.
void DecodeWhole(benchmark::State& state)
{
    Measure(state, pravik::test::PhoneJpeg(), [](const auto& bytes) {
        return std::to_string(cv::imdecode(bytes, cv::IMREAD_ANYCOLOR).total()) + " pixels";
    });
}

pravik::test::Bytes CameraJpeg()
{
    return pravik::test::Jpeg(pravik::test::ScaledUp("id_white_04.jpg", 48, 4), 94);
}

pravik::test::Bytes ProgressivePhoneJpeg()
{
    return pravik::test::Jpeg(pravik::test::ScaledUp("id_white_01.jpg", 12, 4), 95, true);
}

using namespace pravik::test;
BENCHMARK_CAPTURE(Prepare, phone_12_MP, PhoneJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Prepare, camera_48_MP, CameraJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Prepare, progressive_12_MP, ProgressivePhoneJpeg)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Prepare, declares_100_MP_in_40_KB, HundredMegapixelsIn40KB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Prepare, declares_65500_square, Header65500Square)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(Prepare, progressive_many_scans_40_MiB, ManyScansAt40MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(DecodeWhole)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

// Batch throughput over 2002 copies of the test photographs: one worker, one worker per core,
// and the sum of the kernels each photo needs (decode, background, detection, crop, encode) run
// back to back on one thread, which is what a worker cannot do better than.
#include "check/FaceDetection.h"
#include "check/FaceRules.h"
#include "check/MeasureBackground.h"
#include "check/NormalisePortrait.h"
#include "check/PhotoDecoder.h"
#include "check/PhotoFile.h"
#include "check/PhotoRules.h"
#include "check/WorkingJpeg.h"
#include "cli/BatchRunner.h"
#include "files/ProgramDirectory.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <sys/resource.h>

#include <chrono>
#include <random>

namespace {

namespace fs = std::filesystem;

constexpr int kCopiesOfEach = 91; // 91 x 22 photographs = 2002 photos

class PhotoFolder {
public:
    PhotoFolder()
    {
        // The random suffix gives each run a folder of its own, so that two benchmarks at once do
        // not mix their copies.
        std::random_device random;
        m_root = fs::temp_directory_path() / ("pravik-bench-" + std::to_string(random()));
        fs::create_directories(m_root);
        for (int copy = 0; copy < kCopiesOfEach; ++copy)
            for (const auto& entry : fs::directory_iterator(PRAVIK_TESTDATA_DIR))
                if (entry.path().extension() == ".jpg") {
                    // The copy number keeps the names apart: a.jpg becomes 0_a.jpg to 90_a.jpg.
                    // copy_file would throw on a name already there.
                    fs::path file = m_root / (std::to_string(copy) + "_" + entry.path().filename().string());
                    fs::copy_file(entry.path(), file);
                    m_files.push_back(file);
                }
    }
    ~PhotoFolder()
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of a
        // destructor.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    const std::vector<fs::path>& files() const { return m_files; }

private:
    fs::path m_root;
    std::vector<fs::path> m_files;
};

const PhotoFolder& Photos()
{
    // Made at the first call and shared by both benchmarks, so the photographs are copied once;
    // removed when the program ends.
    static const PhotoFolder folder;
    return folder;
}

fs::path CascadePath()
{
    return pravik::GetProgramDirectory() + pravik::kCascadeFileName;
}

// CPU time of the whole process, all threads: on a shared machine it tells how many cores a run
// really got.
double ProcessCpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Batch(benchmark::State& state)
{
    // Fetched before the clocks are read, so that copying the photographs does not count towards
    // cores_used.
    const auto& files = Photos().files();
    pravik::BatchOptions options;
    options.cascadePath = CascadePath();
    options.jobs = static_cast<unsigned>(state.range(0));
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state)
        pravik::RunBatch(files, options,
                         [](std::size_t, pravik::PhotoReport&& report) { benchmark::DoNotOptimize(report); });
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
    // CPU seconds over wall seconds: 12 s of CPU time in 4 s gives 3 cores.
    state.counters["cores_used"] = (ProcessCpuSeconds() - cpuBefore) / wall.count();
    state.SetItemsProcessed(state.iterations() * files.size());
    state.counters["jobs"] = static_cast<double>(options.jobs);
}
// One iteration is a pass over the whole folder. Real time is what counts, since the benchmark's
// own CPU time covers the calling thread and not the workers.
BENCHMARK(Batch)
    ->Arg(1)
    ->Arg(pravik::DefaultJobCount())
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// Each photo through the kernels it reaches, timed one by one; counters give milliseconds per
// photo for each kernel and for their sum.
void KernelSum(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    // OpenCV stays on the calling thread, so that the timings are those of one core and can be
    // added up.
    cv::setNumThreads(1);
    const auto& files = Photos().files();
    // Loaded ahead of the loop, so its cost is in none of the counters.
    auto cascade = pravik::LoadCascade(CascadePath());
    Clock::duration decode{}, background{}, detection{}, cropEncode{};
    // Adds the kernel's running time to the given total and passes its result through, so that a
    // call can stand inside a condition.
    auto timed = [](Clock::duration& total, auto&& kernel) {
        const auto start = Clock::now();
        auto result = kernel();
        total += Clock::now() - start;
        return result;
    };
    for (auto _ : state)
        for (const fs::path& file : files) {
            // Reading the file counts as decoding. A failed read gives an empty image, which the
            // next test drops.
            cv::Mat photo = timed(decode, [&] {
                pravik::PhotoFile read = pravik::ReadPhotoFile(file);
                return read.failure ? cv::Mat() : pravik::DecodePhoto(read.bytes).image;
            });
            // A photo dropped here or below adds nothing to the later totals: a kernel is timed
            // only on photos that reach it.
            if (photo.empty() || photo.cols < pravik::kMinPhotoWidth || photo.rows < pravik::kMinPhotoHeight)
                continue;
            if (timed(background, [&] { return pravik::MeasureBackground(photo); })
                < pravik::kMinBackgroundPercent)
                continue;
            auto faces = timed(detection, [&] { return pravik::CheckFaceRules(photo, *cascade); });
            if (faces.verdict != pravik::Verdict::Pass)
                continue;
            benchmark::DoNotOptimize(timed(cropEncode, [&] {
                return pravik::EncodeWorkingJpeg(pravik::NormalisePortrait(photo, *faces.face).image);
            }));
        }
    // Every photo is in the divisor, also those dropped early: detection taking 5 s in all over
    // 2002 photos shows as about 2.5 ms, however many reached it. That makes the sum comparable
    // with the batch's time per photo.
    const double photos = static_cast<double>(state.iterations() * files.size());
    auto perPhoto = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / photos;
    };
    state.counters["decode_ms"] = perPhoto(decode);
    state.counters["background_ms"] = perPhoto(background);
    state.counters["detection_ms"] = perPhoto(detection);
    state.counters["crop_encode_ms"] = perPhoto(cropEncode);
    state.counters["kernel_sum_ms"] = perPhoto(decode + background + detection + cropEncode);
    state.SetItemsProcessed(state.iterations() * files.size());
}
BENCHMARK(KernelSum)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

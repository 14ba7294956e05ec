// Time of one whole check, cascade loading included as in the window, over each crafted file of
// tests/fixtures and each that the build makes from the generator. Every check must end within 2 s;
// peak_memory.sh measures the memory per file.
#include "check/CheckSequence.h"
#include "files/ProgramDirectory.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

void CheckFile(benchmark::State& state, const std::filesystem::path& file)
{
    const pravik::CheckOptions options{pravik::GetProgramDirectory() + pravik::kCascadeFileName, nullptr};
    for (auto _ : state) {
        pravik::CheckResult result = pravik::RunCheckSequence(file, options);
        benchmark::DoNotOptimize(result.verdict);
        state.SetLabel(std::string(pravik::VerdictName(result.verdict)));
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (const char* folder : {PRAVIK_FIXTURE_DIR, PRAVIK_MADE_FIXTURE_DIR})
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().extension() == ".py")
                continue;
            benchmark::RegisterBenchmark(entry.path().filename().c_str(), CheckFile, entry.path())
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

/*
 * Runs RunBatch over good, damaged and missing files and checks what it hands to its sink: one
 * report for each file, in input order, with eight workers as with one. RunAll gathers the reports
 * with their index, so that a test can match a verdict to its file, and fails the test if two sink
 * calls overlap. A sink that throws must end the batch and reach the caller, while a file that
 * cannot be read gets a verdict of its own and the batch goes on.
 */
#include "cli/BatchRunner.h"
#include "cli/FolderWalk.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <stdexcept>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::TempDir;

struct Delivered {
    std::size_t index;
    PhotoReport report;
};

// The sink runs on the workers: a second call while one is under way would race on `delivered`.
std::vector<Delivered> RunAll(const std::vector<fs::path>& files, const BatchOptions& options)
{
    std::vector<Delivered> delivered;
    std::atomic<bool> inSink{false};
    RunBatch(files, options, [&](std::size_t i, PhotoReport&& report) {
        // The exchange returns the previous value, so true means that another call has entered the
        // sink and not yet reached the reset below.
        EXPECT_FALSE(inSink.exchange(true)) << "two reports handed on at once";
        delivered.push_back({i, std::move(report)});
        inSink = false;
    });
    return delivered;
}

// A JPEG whose frame header declares 20000 x 20000 pixels.
Bytes DeclaringHugeJpeg()
{
    Bytes jpeg = test::Encode(test::Solid(16, 16));
    // FF C0 opens the baseline frame header. Two length bytes and one precision byte follow it,
    // which puts the height at i + 5 and i + 6 and the width at i + 7 and i + 8; the loop bound
    // keeps all of them inside the buffer.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            // JPEG stores these numbers high byte first: 20000 is 0x4E20, so 0x4E goes here and
            // 0x20 into the next pair. The image data stays that of a 16 x 16 picture, so the file
            // itself remains small.
            jpeg[i + 5] = jpeg[i + 7] = 20000 >> 8;
            jpeg[i + 6] = jpeg[i + 8] = 20000 & 0xFF;
            break;
        }
    return jpeg;
}

TEST(BatchRunnerTest, ReportsComeInInputOrderWhateverOrderTheChecksFinish)
{
    const fs::path slow = test::TestPhotograph("id_white_01.jpg");
    const fs::path fast = test::TestPhotograph("edge_toolarge_file_01.jpg");
    const fs::path medium = test::TestPhotograph("portrait_lilac_bg_02.jpg");
    // Files that need very different amounts of work stand side by side, 30 rounds of five, so
    // that eight workers are likely to finish them out of order.
    std::vector<fs::path> files;
    for (int i = 0; i < 30; ++i)
        files.insert(files.end(),
                     {slow, fast, fast, medium, fs::path("missing-" + std::to_string(i) + ".jpg")});

    BatchOptions options;
    options.cascadePath = test::InstalledCascade();
    options.jobs = 8;
    const auto parallel = RunAll(files, options);
    options.jobs = 1;
    const auto serial = RunAll(files, options);

    ASSERT_EQ(parallel.size(), files.size());
    ASSERT_EQ(serial.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(parallel[i].index, i);
        EXPECT_EQ(parallel[i].report.json["file"], files[i].string());
        // Comparing the whole JSON with the serial run shows that no field depends on the number
        // of workers.
        EXPECT_EQ(parallel[i].report.json, serial[i].report.json) << files[i];
    }
    EXPECT_EQ(parallel[0].report.verdict, Verdict::Pass);
    EXPECT_EQ(parallel[1].report.verdict, Verdict::Size);
}

TEST(BatchRunnerTest, WhatTheSinkThrowsStopsTheBatchAndReachesTheCaller)
{
    const std::vector<fs::path> files(200, test::TestPhotograph("edge_toolarge_file_01.jpg"));
    BatchOptions options;
    options.cascadePath = test::InstalledCascade();
    options.jobs = 8;
    // A plain counter is enough because sink calls do not overlap.
    std::size_t handed = 0;
    EXPECT_THROW(RunBatch(files, options,
                          [&](std::size_t i, PhotoReport&&) {
                              ++handed;
                              if (i == 3)
                                  throw std::runtime_error("stdout is gone");
                          }),
                 std::runtime_error);
    // Reports 0 to 3 are handed on and the last of them throws. No further call may follow,
    // although 196 files remain and other workers may already have results waiting.
    EXPECT_EQ(handed, 4u);
}

TEST(BatchRunnerTest, BadFilesGetTheirVerdictsAndTheBatchGoesOn)
{
    TempDir dir;
    test::WriteBytes(dir / "notes.jpg", Bytes(200, 'x'));
    // These five bytes begin as a JPEG does, but the expected verdict is Seek, where the longer
    // damaged files get Load.
    test::WriteBytes(dir / "tiny.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0x00});
    test::WriteBytes(dir / "huge.jpg", DeclaringHugeJpeg());
    test::WriteBytes(dir / "solid.jpg", test::Encode(test::Solid(300, 400)));
    std::map<std::string, Verdict> expected{{"huge.jpg", Verdict::Load},
                                            {"notes.jpg", Verdict::Load},
                                            {"solid.jpg", Verdict::NoFace},
                                            {"tiny.jpg", Verdict::Seek}};
#ifndef _WIN32 // FIFOs, and links that need no rights
    // Opening a FIFO that has no writer blocks a plain reader, so a check that did this would hang
    // the test instead of giving the Open verdict.
    ASSERT_EQ(::mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
    fs::create_symlink(dir / "nowhere.jpg", dir / "gone.jpg");
    expected.insert({{"gone.jpg", Verdict::Open}, {"pipe.jpg", Verdict::Open}});
#endif

    BatchOptions options;
    options.cascadePath = test::InstalledCascade();
    options.explainDir = dir / "explain";
    fs::create_directories(*options.explainDir);
    // The explanation folder lies inside the folder being walked. The list is taken while it is
    // still empty, so no explanation is checked as a photo.
    const std::vector<fs::path> files = CollectPhotoFiles({dir.path()}).files;
    const auto delivered = RunAll(files, options);

    std::map<std::string, Verdict> verdicts;
    for (const auto& [index, report] : delivered) {
        // Comparing whole maps by file name catches a file that was left out as well as one too
        // many, and does not depend on the order of the walk.
        verdicts[files[index].filename().string()] = report.verdict;
        EXPECT_TRUE(report.errors.empty()) << files[index];
        EXPECT_TRUE(fs::exists(report.json["explanation"].get<std::string>())) << files[index];
    }
    EXPECT_EQ(verdicts, expected);
}

} // namespace
} // namespace pravik

/*
 * Writes files through WriteFileAtomically and WriteNewFileAtomically in a fresh temporary folder
 * and looks at what is left: the bytes, the mode and the number of entries. The entry count is how
 * a forgotten temporary file shows, since it would lie beside the target. Modes depend on the
 * process umask, so the tests that compare the mode of new files fix it first through a scoped
 * guard.
 */
#include "files/AtomicFile.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <thread>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

// Counts direct entries, without descending; the empty braces are the end iterator.
std::size_t EntryCount(const fs::path& dir)
{
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), {}));
}

// Sets a umask for one test and puts the old one back.
class ScopedUmask {
public:
    // umask returns the mask it replaces, which is the value the destructor needs.
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) { }
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

TEST(AtomicFile, ReplacesTheTargetWhole)
{
    TempDir dir;
    // The old content is far longer than the new five bytes, so a write over it without replacing
    // would leave a tail of x.
    WriteBytes(dir / "target", Bytes(5000, 'x'));
    ::chmod((dir / "target").c_str(), 0640);
    // Two pieces in one call: they must arrive joined, in the order given.
    Bytes head = {1, 2, 3};
    Bytes tail = {4, 5};
    ASSERT_TRUE(WriteFileAtomically(dir / "target", {head, tail}).ok);
    EXPECT_EQ(ReadBytes(dir / "target"), (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(FileMode(dir / "target"), 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(EntryCount(dir.path()), 1u) << "no temporary left";
}

TEST(AtomicFile, FailureLeavesNothingBehind)
{
    TempDir dir;
    Bytes bytes = {1};
    WriteOutcome outcome = WriteFileAtomically(dir / "no-such-folder" / "target", {bytes});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, ENOENT);

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(WriteFileAtomically(dir / "folder", {bytes}).ok) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_EQ(EntryCount(dir.path()), 1u);
}

// The umask belongs to the whole process: a writer that reads it by setting it races every other
// thread that creates a file meanwhile.
TEST(AtomicFile, NewFilesFollowTheUmaskUnderManyWriters)
{
    TempDir dir;
    // With 027 a shared file comes out as 0640. A thread that briefly cleared the umask would let
    // others create files with more bits, which the count below catches.
    ScopedUmask mask(027);
    constexpr int kThreads = 8;
    constexpr int kFilesEach = 100;
    const Bytes bytes = {1, 2, 3};
    {
        // The jthreads join when this block ends, so the folder is complete before it is counted.
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&, t] {
                for (int i = 0; i < kFilesEach; ++i) {
                    const fs::path target = dir / (std::to_string(t) + "-" + std::to_string(i));
                    // Odd numbers take the new-file writer, even ones the replacing writer. Thread
                    // and file number make each name unique, so no writer meets an existing
                    // target.
                    auto write = i % 2 ? WriteNewFileAtomically : WriteFileAtomically;
                    EXPECT_TRUE(write(target, {bytes}, kSharedFileMode).ok) << target;
                }
            });
    }
    std::size_t tooOpen = 0;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        tooOpen += FileMode(entry.path()) != 0640;
    EXPECT_EQ(tooOpen, 0u);
    EXPECT_EQ(EntryCount(dir.path()), std::size_t{kThreads * kFilesEach});
    // The umask can be read only by setting it; setting the value already expected changes nothing
    // if the test holds.
    EXPECT_EQ(::umask(027), 027u) << "the process umask is left alone";
}

TEST(AtomicFile, CreationModeIsWhatTheCallerAsksLessTheUmask)
{
    TempDir dir;
    ScopedUmask mask(022);
    const Bytes bytes = {1};
    struct Case {
        mode_t asked;
        mode_t existing; // 0: no file there yet
        mode_t expected;
    };
    // Over an existing file the result has just the bits that both the old mode and the new-file
    // mode allow: shared gives 0644 under this umask, so over 0600 it stays 0600, and over 0755 it
    // loses the execute bits.
    for (const Case& c :
         {Case{kSharedFileMode, 0, 0644}, Case{kPrivateFileMode, 0, 0600}, Case{kPrivateFileMode, 0644, 0600},
          Case{kSharedFileMode, 0600, 0600}, Case{kSharedFileMode, 0755, 0644}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.asked << " over " << c.existing);
        const fs::path target = dir / "target";
        fs::remove(target);
        if (c.existing) {
            WriteBytes(target, {9});
            ::chmod(target.c_str(), c.existing);
        }
        ASSERT_TRUE(WriteFileAtomically(target, {bytes}, c.asked).ok);
        EXPECT_EQ(FileMode(target), c.expected);
    }
}

// The temporary file's name must not be longer than the longest name the target may have.
TEST(AtomicFile, AnyNameTheFileSystemTakesCanBeWritten)
{
    TempDir dir;
    const Bytes bytes = {1, 2};
    const long longest = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    // pathconf answers -1 when it fails or knows no limit, and the cast below would turn that into
    // a huge length.
    ASSERT_GT(longest, 10);
    const std::string name(static_cast<std::size_t>(longest), 'n');
    for (auto write : {WriteFileAtomically, WriteNewFileAtomically}) {
        // Both writers use the same name, so the first one's file has to go before the second
        // starts.
        fs::remove(dir / name);
        WriteOutcome outcome = write(dir / name, {bytes}, kSharedFileMode);
        EXPECT_TRUE(outcome.ok) << std::strerror(outcome.error);
        EXPECT_EQ(ReadBytes(dir / name), bytes);

        WriteOutcome refused = write(dir / (name + "n"), {bytes}, kSharedFileMode);
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.error, ENAMETOOLONG);
        EXPECT_EQ(EntryCount(dir.path()), 1u) << "no temporary left";
    }
}

} // namespace

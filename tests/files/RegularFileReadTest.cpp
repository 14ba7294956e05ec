/*
 * Reads files through ReadRegularFile with an upper bound and checks the status, the bytes, the
 * length and the buffer's capacity. The size a file states is only a starting point, because some
 * files hold more than they state, so the bound has to hold for what is really read. Refused files
 * return no bytes.
 */
#include "files/RegularFileRead.h"
#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace pravik;
using namespace pravik::test;
namespace fs = std::filesystem;

// 40 MiB, far above what the files read with it hold, so a buffer allocated at the bound would
// stand out.
constexpr std::size_t kBound = 40 * 1024 * 1024;

TEST(RegularFileRead, HoldsNoMoreMemoryThanTheFileNeeds)
{
    TempDir dir;
    const Bytes photo(3000, 'p');
    WriteBytes(dir / "photo.jpg", photo);

    RegularFileRead read = ReadRegularFile(dir / "photo.jpg", kBound);
    ASSERT_EQ(read.status, FileReadStatus::Read);
    EXPECT_EQ(read.bytes, photo);
    // For 3000 bytes a capacity of up to 6000 passes, which leaves room for a vector that grows by
    // doubling.
    EXPECT_LE(read.bytes.capacity(), 2 * photo.size()) << "the bound is a limit, not the buffer's size";
}

// /proc states no size for its files: whatever a file holds past its stated size is read too, and
// the bound still holds for it.
TEST(RegularFileRead, ReadsPastTheStatedSizeUpToTheBound)
{
    const fs::path status = "/proc/self/status";
    // The rest of the test means something only while the file states a size of 0.
    ASSERT_EQ(fs::file_size(status), 0u);

    RegularFileRead whole = ReadRegularFile(status, kBound);
    ASSERT_EQ(whole.status, FileReadStatus::Read);
    EXPECT_GT(whole.length, 100u);
    EXPECT_EQ(std::string(whole.bytes.begin(), whole.bytes.begin() + 5), "Name:");
    EXPECT_LT(whole.bytes.capacity(), 64u * 1024);

    RegularFileRead cut = ReadRegularFile(status, 50);
    EXPECT_EQ(cut.status, FileReadStatus::TooLong);
    EXPECT_TRUE(cut.bytes.empty());
}

TEST(RegularFileRead, RefusesWhatIsNoRegularFileOrTooLong)
{
    TempDir dir;
    // One byte over the bound of 100 used below.
    WriteBytes(dir / "long.jpg", Bytes(101, 'x'));
    ::mkfifo((dir / "fifo").c_str(), 0600);
    const struct {
        fs::path path;
        FileReadStatus status;
    } cases[] = {
        {dir / "long.jpg", FileReadStatus::TooLong},
        {dir / "missing.jpg", FileReadStatus::OpenFailed},
        {dir.path(), FileReadStatus::OpenFailed},
        {dir / "fifo", FileReadStatus::OpenFailed}, // and does not wait for a writer
        {"/dev/zero", FileReadStatus::OpenFailed},
    };
    for (const auto& c : cases) {
        RegularFileRead read = ReadRegularFile(c.path, 100);
        EXPECT_EQ(read.status, c.status) << c.path;
        EXPECT_TRUE(read.bytes.empty()) << c.path;
    }
    // Though no bytes are returned, the length is still filled in.
    EXPECT_EQ(ReadRegularFile(dir / "long.jpg", 100).length, 101u) << "the stated length, for the message";
}

} // namespace

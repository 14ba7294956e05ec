// A site's keyed pass mark through pravik-check: what it exports comes back as its own, whatever
// the rules would now say of the crop, and every other marked photo is checked again.
#include "files/ExportLayout.h"
#include "files/HmacSha256.h"
#include "tests/cli/CommandRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <random>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::Check;
using test::Quoted;

class MarkKeyCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Its crop holds less white than the photo: checked again, it fails the background rule.
        m_photo = test::TestPhotograph("id_white_08.jpg");
        m_siteKey = Key("site.key");
        m_otherKey = Key("other.key");
    }

    std::string Key(const std::string& name)
    {
        std::random_device random;
        Bytes key(32);
        for (unsigned char& byte : key)
            byte = static_cast<unsigned char>(random());
        test::WriteBytes(m_dir / name, key);
        fs::permissions(m_dir / name, fs::perms::owner_read | fs::perms::owner_write);
        return " --mark-key " + Quoted((m_dir / name).string()) + " ";
    }

    nlohmann::json CheckOne(const std::string& options, const fs::path& file)
    {
        const test::Outcome run = Check(m_dir, "--json " + options + " " + Quoted(file.string()));
        EXPECT_EQ(run.out.size(), 1u) << run.err;
        return run.out.empty() ? nlohmann::json() : nlohmann::json::parse(run.out[0]);
    }

    test::TempDir m_dir;
    fs::path m_photo;
    std::string m_siteKey, m_otherKey;
};

TEST_F(MarkKeyCommandTest, TheSitesOwnExportIsAcceptedAndEveryOtherMarkedPhotoRechecked)
{
    ASSERT_EQ(Check(m_dir, m_siteKey + "--export signed " + Quoted(m_photo.string())).status, 0);
    const fs::path exported = m_dir / "signed" / m_photo.filename();
    const Bytes bytes = test::ReadBytes(exported);

    // The JPEG, HMAC-SHA-256 of it under the key, the mark: a site can verify it on its own.
    ASSERT_GT(bytes.size(), kMarkTagBytes + PASS_MARK.size());
    const std::span<const unsigned char> jpeg(bytes.data(), bytes.size() - kMarkTagBytes - PASS_MARK.size());
    const auto mac = HmacSha256(test::ReadBytes(m_dir / "site.key"), jpeg);
    EXPECT_TRUE(std::equal(mac.begin(), mac.end(), bytes.begin() + static_cast<std::ptrdiff_t>(jpeg.size())));
    EXPECT_TRUE(EndsWithPassMark(bytes));
    EXPECT_EQ(jpeg.back(), 0xD9); // the JPEG ends where readers stop
    EXPECT_LT(bytes.size(), 31744u);

    Bytes tampered = bytes;
    tampered[jpeg.size() + 3] ^= 0x40;
    test::WriteBytes(m_dir / "tampered.jpg", tampered);
    Bytes cut = bytes;
    cut.erase(cut.begin() + static_cast<std::ptrdiff_t>(jpeg.size()));
    test::WriteBytes(m_dir / "cut.jpg", cut);

    struct Case {
        const char* name;
        std::string options;
        fs::path file;
        const char* verdict;
        bool verified;
    };
    const Case cases[] = {
        {"the site's key", m_siteKey, exported, "pass-mark", true},
        {"the site's key, rechecking", m_siteKey + "--marked recheck", exported, "pass-mark", true},
        {"a new key and the old one", m_otherKey + m_siteKey + "--marked recheck", exported, "pass-mark",
         true},
        {"no key, rechecking", "--marked recheck", exported, "background", false},
        {"another site's key", m_otherKey + "--marked recheck", exported, "background", false},
        {"a tag changed", m_siteKey + "--marked recheck", m_dir / "tampered.jpg", "background", false},
        {"a tag cut short", m_siteKey + "--marked recheck", m_dir / "cut.jpg", "background", false},
        // As the window and earlier readers take it: the mark is still the file's last bytes.
        {"no key, accepting", "", exported, "pass-mark", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json report = CheckOne(c.options, c.file);
        EXPECT_EQ(report["verdict"], c.verdict);
        EXPECT_EQ(report.value("mark", ""), c.verified ? "verified" : "");
        EXPECT_EQ(report.value("marked", false), c.verdict == std::string("background"));
    }

    // The option takes one file: the names after it are photos, never a second key.
    const test::Outcome both =
        Check(m_dir, "--json" + m_siteKey + Quoted(exported.string()) + " " + Quoted(m_photo.string()));
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out.size(), 2u);
}

TEST_F(MarkKeyCommandTest, TheFirstKeySignsWhileTheSecondStillVerifies)
{
    ASSERT_EQ(Check(m_dir, m_siteKey + "--export old " + Quoted(m_photo.string())).status, 0);
    const fs::path signedByOld = m_dir / "old" / m_photo.filename();
    // Taken back during the change of keys, and exported again under the new one.
    ASSERT_EQ(
        Check(m_dir, m_otherKey + m_siteKey + "--marked recheck --export new " + Quoted(signedByOld.string()))
            .status,
        0);
    const fs::path signedByNew = m_dir / "new" / m_photo.filename();
    EXPECT_EQ(CheckOne(m_otherKey + "--marked recheck", signedByNew)["mark"], "verified");
    EXPECT_EQ(CheckOne(m_siteKey + "--marked recheck", signedByNew)["verdict"], "background");
    EXPECT_EQ(CheckOne(m_otherKey + "--marked recheck", signedByOld)["verdict"], "background");
}

} // namespace
} // namespace pravik

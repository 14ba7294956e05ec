// A site's keyed pass mark through the service: its exports come back as its own, under a new key
// as under the one it replaces, and every other marked photo is checked again.
#include "files/ExportLayout.h"
#include "files/HmacSha256.h"
#include "report/Base64.h"
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Reply;
using test::ServeProcess;

// Printable, so that a log or a message that held it would show.
const std::string kSiteKey = "site key: 7f3a9c1e5b2d8a4f6c0e9b3d1a7f5c2e";
// Like the site key it is longer than the 32 bytes that the service asks of a key, so both files
// are accepted. The two differ, which lets a tag tell which of them signed.
const std::string kNewKey = "new key: 0b6d4f2a8c1e3b5d7f9a0c2e4b6d8f1a3c";

// Leaves a key file that the service will take: the owner alone may read and write it, since a
// file open to other users is refused. Gives back the path as text, ready for a command line.
std::string WriteKey(const test::TempDir& dir, const std::string& name, const std::string& key)
{
    test::WriteBytes(dir / name, {key.begin(), key.end()});
    // Without a third argument this replaces the mode, so whatever the umask left for group and
    // others is gone.
    fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write);
    return (dir / name).string();
}

// Checks a photo through the service and holds the header to the verdict in the body on every
// call. A wrong status is recorded without stopping; a body that is not JSON throws in the parse
// and fails the test there.
nlohmann::json CheckJson(unsigned short port, const std::string& photo)
{
    const Reply reply = test::Post(port, "/v1/check", photo, "image/jpeg");
    EXPECT_EQ(reply.result_int(), 200) << reply.body();
    nlohmann::json json = nlohmann::json::parse(reply.body());
    EXPECT_EQ(reply["Pravik-Verdict"], json["verdict"].get<std::string>());
    return json;
}

// The tag a service holding `key` should have written, reckoned here apart from it. Pass the JPEG
// alone, without its tag and mark. The result is the raw MAC bytes, not hex, and may hold zero
// bytes, so it is built from iterators.
std::string Tag(const std::string& key, std::string_view jpeg)
{
    const auto mac = HmacSha256(std::span(reinterpret_cast<const unsigned char*>(key.data()), key.size()),
                                std::span(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size()));
    return {mac.begin(), mac.end()};
}

class ServeMarkKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Its crop holds less white than the photo: checked again, it fails the background rule.
        m_photo = test::ReadFile(test::TestPhotograph("id_white_08.jpg").string());
        m_siteKeyFile = WriteKey(m_dir, "site.key", kSiteKey);
        m_newKeyFile = WriteKey(m_dir, "new.key", kNewKey);
    }

    // The key files last as long as the fixture, so they outlive the services, which are locals of
    // the test bodies.
    test::TempDir m_dir;
    std::string m_photo, m_siteKeyFile, m_newKeyFile;
};

// One export is taken from the keyed service, then sent back whole, damaged in three ways, and to
// a service without the key. Only the whole one at the keyed service may skip the rules; the
// others show the background failure that a fresh check of the crop gives.
TEST_F(ServeMarkKeyTest, TheSitesExportsComeBackAsItsOwnAndOtherMarkedPhotosAreRechecked)
{
    ServeProcess site({"--workers", "2", "--mark-key", m_siteKeyFile});
    ServeProcess keyless({"--workers", "1"});

    const Reply exported = test::Post(site.Port(), "/v1/export", m_photo, "image/jpeg");
    ASSERT_EQ(exported.result_int(), 200) << exported.body();
    const std::string& bytes = exported.body();
    // Must hold before the next line: on a shorter body the unsigned subtraction would wrap round
    // to a huge length.
    ASSERT_GT(bytes.size(), kMarkTagBytes + PASS_MARK.size());
    // An export is the JPEG, then the tag of kMarkTagBytes, then the eight bytes of the mark. This
    // is a view into the body of `exported`, which has to stay alive and unchanged while it is
    // used.
    const std::string_view jpeg(bytes.data(), bytes.size() - kMarkTagBytes - PASS_MARK.size());
    EXPECT_EQ(bytes.substr(jpeg.size(), kMarkTagBytes), Tag(kSiteKey, jpeg));
    EXPECT_EQ(bytes.substr(bytes.size() - PASS_MARK.size()), "   pvkok");
    // The page's one upload gets the same bytes.
    const Reply withExport = test::Post(site.Port(), "/v1/check?with=export", m_photo, "image/jpeg");
    EXPECT_EQ(nlohmann::json::parse(withExport.body())["export"], Base64(bytes));

    std::string tampered = bytes;
    // Flips one bit in the last byte of the tag. Length and mark stay right, so only comparing the
    // MAC can tell it from the real export.
    tampered[jpeg.size() + kMarkTagBytes - 1] ^= 0x01;
    std::string cut = bytes;
    // Drops the first byte of the tag. The mark still ends the file, but the kMarkTagBytes before
    // it now start with the last byte of the JPEG, so neither the tag nor the bytes it covers line
    // up.
    cut.erase(jpeg.size(), 1);
    // `verified` settles two fields of the report: true expects "mark" to be "verified", false
    // expects no "mark" and "marked" true.
    struct Case {
        const char* name;
        unsigned short port;
        std::string photo;
        const char* verdict;
        bool verified;
    };
    const Case cases[] = {
        {"its own export", site.Port(), bytes, "pass-mark", true},
        {"a tag changed", site.Port(), tampered, "background", false},
        {"a tag cut short", site.Port(), cut, "background", false},
        {"the eight bytes alone", site.Port(), std::string(jpeg) + "   pvkok", "background", false},
        {"a service without the key", keyless.Port(), bytes, "background", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json json = CheckJson(c.port, c.photo);
        EXPECT_EQ(json["verdict"], c.verdict);
        EXPECT_EQ(json.value("mark", ""), c.verified ? "verified" : "");
        // An absent field reads as false, so a verified report may leave "marked" out, while an
        // unverified one has to set it.
        EXPECT_EQ(json.value("marked", false), !c.verified);
    }

    // pravik-check with the same key takes the service's export back as well.
    test::WriteBytes(m_dir / "exported.jpg", {bytes.begin(), bytes.end()});
    // The report goes to a file because std::system gives back only a status. One photo makes one
    // line, so the whole file parses as a single JSON value.
    const std::string command = std::string("'") + PRAVIK_CHECK_PROGRAM
                                + "' --json --marked recheck --mark-key '" + m_siteKeyFile + "' '"
                                + (m_dir / "exported.jpg").string() + "' >'"
                                + (m_dir / "batch.jsonl").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto batch = nlohmann::json::parse(test::ReadFile((m_dir / "batch.jsonl").string()));
    EXPECT_EQ(batch["verdict"], "pass-mark");
    EXPECT_EQ(batch["mark"], "verified");

    // Its page checks in the service, where the key is, so that its downloads carry the tag.
    EXPECT_NE(test::Get(site.Port(), "/").body().find(R"(name="pravik-check" content="service")"),
              std::string::npos);
    EXPECT_NE(test::Get(keyless.Port(), "/").body().find(R"(name="pravik-check" content="device")"),
              std::string::npos);

    // Read last, once the service has signed, verified and turned down tags, so that a key logged
    // at any of these steps is found. The searched words are the start of kSiteKey.
    EXPECT_EQ(site.Log().find("site key"), std::string::npos) << site.Log();
}

// Follows a photo across the change: signed under the old key, accepted and signed again by a
// service that holds both, then shown to one that still holds the old key alone.
TEST_F(ServeMarkKeyTest, DuringAChangeOfKeysTheNewOneSignsAndBothVerify)
{
    ServeProcess before({"--workers", "1", "--mark-key", m_siteKeyFile});
    const std::string signedBefore = test::Post(before.Port(), "/v1/export", m_photo, "image/jpeg").body();

    // The order matters: the first key given signs, and the second is there to verify what the old
    // one signed.
    ServeProcess during({"--workers", "1", "--mark-key", m_newKeyFile, "--mark-key", m_siteKeyFile});
    EXPECT_EQ(CheckJson(during.Port(), signedBefore)["mark"], "verified");
    const Reply again = test::Post(during.Port(), "/v1/export", signedBefore, "image/jpeg");
    ASSERT_EQ(again.result_int(), 200) << again.body();
    const std::string& signedDuring = again.body();
    const std::string_view jpeg(signedDuring.data(), signedDuring.size() - kMarkTagBytes - PASS_MARK.size());
    // The upload carried a tag of the site key, yet the export is tagged with the new one: the old
    // tag is not passed on.
    EXPECT_EQ(signedDuring.substr(jpeg.size(), kMarkTagBytes), Tag(kNewKey, jpeg));
    EXPECT_EQ(CheckJson(during.Port(), signedDuring)["mark"], "verified");
    // A service that knows only the old key checks the newly signed photo again, so both keys have
    // to be in place wherever such photos may arrive.
    EXPECT_EQ(CheckJson(before.Port(), signedDuring)["verdict"], "background");
}

TEST_F(ServeMarkKeyTest, AKeyFileThatCannotServeIsAUsageErrorThatNamesIt)
{
    const std::string shortKey = WriteKey(m_dir, "short.key", "too short a secret");
    const std::string openKey = WriteKey(m_dir, "open.key", kSiteKey);
    // Adds one bit to the mode that WriteKey set. The content is a good key, so the refusal can
    // only come from the permissions.
    fs::permissions(openKey, fs::perms::others_read, fs::perm_options::add);
    struct Case {
        std::string arguments;
        std::string said;
    };
    const Case cases[] = {
        {"--mark-key '" + (m_dir / "none.key").string() + "'", "none.key: cannot be read"},
        {"--mark-key '" + shortKey + "'", "short.key: holds 18 bytes; a key is at least 32 random bytes"},
        {"--mark-key '" + openKey + "'", "open.key: any user may read or change it"},
        {"--mark-key '" + m_siteKeyFile + "' --mark-key '" + m_newKeyFile + "' --mark-key '" + m_siteKeyFile
             + "'",
         "given 3 times, at most twice"},
    };
    // Each case runs the program itself, and std::system waits for it, so the test needs it to end
    // on its own at the bad option.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const fs::path err = m_dir / "err";
        const std::string command = std::string("'") + PRAVIK_SERVE_PROGRAM + "' --listen 127.0.0.1:0 "
                                    + c.arguments + " >/dev/null 2>'" + err.string() + "' </dev/null";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. A program killed by a signal
        // counts as -1, so a crash cannot pass for the usage error 2.
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
        const std::string said = test::ReadFile(err.string());
        // Searching backwards from position 0 can match only at the very start, so the message has
        // to open with these words.
        EXPECT_EQ(said.rfind("pravik-serve: --mark-key", 0), 0u) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find("site key"), std::string::npos) << said;
    }
}

} // namespace
} // namespace pravik

// File names are bytes: a tab, a newline or a byte that is not UTF-8 must not break a result
// apart or make two files look like one.
#include "report/CheckReport.h"
#include "report/JsonLine.h"
#include "tests/cli/CommandRun.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <set>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::Check;
using test::FromBase64;
using test::Quoted;
using test::TempDir;

// The text line read back the way its help describes it.
std::string Unescaped(const std::string& field)
{
    std::string text;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash that ends the field has no partner to decode, so it is kept as it stands;
        // the same test keeps the read of the next character inside the string.
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        // Moving i on here uses up the escaped character, so the second of two backslashes is not
        // taken for the start of a new escape. The field a\\tb therefore gives a, one backslash,
        // t, b and not a tab.
        const char next = field[++i];
        // Letters t, n and r become control characters; whatever else follows a backslash, another
        // backslash included, stands for itself.
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

TEST(AwkwardNamesTest, TheTextLineEscapesWhatWouldSplitIt)
{
    CheckResult result;
    result.verdict = Verdict::Open;
    result.message.text = "无法打开该文件！";
    struct Case {
        std::string file;
        std::string written;
    };
    // A backslash in a name is doubled, so a name holding a real backslash and t cannot be
    // confused with one holding a tab. The byte 0xe9 is not UTF-8 on its own, yet the text line
    // passes it through unchanged.
    for (const Case& c : {Case{"plain 照片.jpg", "plain 照片.jpg"}, Case{"a\tb.jpg", "a\\tb.jpg"},
                          Case{"a\nb.jpg", "a\\nb.jpg"}, Case{"a\r\nb.jpg", "a\\r\\nb.jpg"},
                          Case{"a\\tb.jpg", "a\\\\tb.jpg"}, Case{"caf\xe9.jpg", "caf\xe9.jpg"}}) {
        const std::string line = CheckReportLine(c.file, result);
        EXPECT_EQ(line, c.written + "\topen\t无法打开该文件！");
        EXPECT_EQ(Unescaped(c.written), c.file);
    }
}

TEST(AwkwardNamesTest, JsonKeepsNamesThatAreNotUtf8ApartAndRecoverable)
{
    struct Case {
        std::string name;
        bool valid; // UTF-8 as it stands
    };
    // The first two names differ in one invalid byte, so putting a replacement character there
    // would make them equal. The fourth holds a three-byte sequence cut short after two bytes. The
    // last needs its length of 3, because a string built from the bare literal would stop at the
    // NUL; a NUL is valid UTF-8.
    const Case cases[] = {{"caf\xe8.jpg", false},
                          {"caf\xe9.jpg", false},
                          {"\xff\xfe", false},
                          {"\xe5\x9b.jpg", false},
                          {std::string("a\0b", 3), true}};
    for (const auto& [name, valid] : cases) {
        nlohmann::ordered_json report = {{"file", name}, {"verdict", "pass"}, {"export", "out/" + name}};
        const auto line = nlohmann::ordered_json::parse(JsonLine(report));
        // The base64 key must appear exactly when the name is not valid UTF-8, so a reader can
        // tell from its presence which form to trust for the bytes.
        EXPECT_EQ(line.contains("file_base64"), !valid) << name;
        const std::string file = valid ? line["file"].get<std::string>() : FromBase64(line["file_base64"]);
        EXPECT_EQ(file, name);
        // The ASCII prefix does not alter validity, so the export path needs its own base64 form
        // in the same cases as the name.
        const std::string exported = line.contains("export_base64") ? FromBase64(line["export_base64"])
                                                                    : line["export"].get<std::string>();
        EXPECT_EQ(exported, "out/" + name);
        EXPECT_EQ(line["verdict"], "pass");
    }
    // A report whose strings are all valid must come back equal, with no extra keys.
    const auto plain = nlohmann::ordered_json::parse(JsonLine({{"file", "照片.jpg"}, {"width", 360}}));
    EXPECT_EQ(plain, (nlohmann::ordered_json{{"file", "照片.jpg"}, {"width", 360}}));
}

// The whole way through the program, with the export and the explanation named after the photo.
using AwkwardNamesCommandTest = test::PhotoCommandTest;

TEST_F(AwkwardNamesCommandTest, EveryFileKeepsItsOwnResultWhateverItsName)
{
    // The last two names differ in a single byte that is not UTF-8. If that byte were lost, the
    // sets below would hold four entries instead of five.
    const std::vector<std::string> names = {"a\tb.jpg", "c\nd.jpg", "e\\f.jpg", "caf\xe8.jpg", "caf\xe9.jpg"};
    fs::create_directories(m_dir / "photos");
    for (const std::string& name : names)
        fs::copy_file(m_photo, m_dir / "photos" / name);
    const std::string folder = Quoted((m_dir / "photos").string());

    const auto text = Check(m_dir, folder);
    EXPECT_EQ(text.status, 0) << text.err;
    std::set<std::string> files;
    // A tab inside a name is written as an escape, so the first real tab ends the file field. The
    // cut has to come before the unescaping, which would bring the name's own tab back.
    for (const std::string& line : text.out)
        files.insert(Unescaped(line.substr(0, line.find('\t'))));
    std::set<std::string> expected;
    for (const std::string& name : names)
        expected.insert((m_dir / "photos" / name).string());
    EXPECT_EQ(files, expected);

    const auto json = Check(m_dir, "--json --export " + Quoted((m_dir / "export").string()) + " --explain "
                                       + Quoted((m_dir / "explain").string()) + " " + folder);
    EXPECT_EQ(json.status, 0) << json.err;
    // A newline written raw from a name would split one report over two lines and show up in this
    // count.
    ASSERT_EQ(json.out.size(), names.size());
    files.clear();
    for (const std::string& line : json.out) {
        const auto report = nlohmann::json::parse(line);
        // Prefers the base64 form where the report has one, since that decodes to the exact bytes
        // of the path.
        auto exact = [&](const std::string& key) {
            return report.contains(key + "_base64") ? FromBase64(report[key + "_base64"])
                                                    : report[key].get<std::string>();
        };
        files.insert(exact("file"));
        // The decoded path must name a file on disk, which shows that the output was written under
        // the same bytes as were reported.
        EXPECT_TRUE(fs::exists(exact("export"))) << line;
        EXPECT_TRUE(fs::exists(exact("explanation"))) << line;
    }
    EXPECT_EQ(files, expected);
}

} // namespace
} // namespace pravik

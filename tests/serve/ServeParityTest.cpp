// The service answers exactly as the batch does, over every test photograph and fixture.
#include "tests/serve/ServeProcess.h"
#include "tests/serve/TestClient.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace pravik {
namespace {

namespace fs = std::filesystem;
using test::ServeProcess;
using test::TempDir;

// Only the folder itself is read, not its subfolders. The order in which a directory is listed is
// unspecified, so the paths are sorted to give the same command line and the same order of uploads
// on each run.
std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// pravik-check --json --export --explain over the files, its lines by file.
std::map<std::string, nlohmann::json> BatchRun(const std::vector<fs::path>& files, const fs::path& exports,
                                               const std::string& marked)
{
    const fs::path out = exports.parent_path() / ("batch-" + marked + ".jsonl");
    // The paths go through the shell in single quotes, so they may contain spaces but no single
    // quote. The explanations get a folder beside the exports, named after the setting:
    // explain-accept or explain-recheck.
    std::string command = std::string("'") + PRAVIK_CHECK_PROGRAM + "' --json --marked " + marked
                          + " --export '" + exports.string() + "' --explain '"
                          + (exports.parent_path() / ("explain-" + marked)).string() + "'";
    for (const fs::path& file : files)
        command += " '" + file.string() + "'";
    command += " >'" + out.string() + "' 2>/dev/null </dev/null";
    const int status = std::system(command.c_str());
    // Exit status 1 still counts as a finished run here. A higher status, or an end by a signal,
    // fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << command;

    std::map<std::string, nlohmann::json> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) {
        nlohmann::json json = nlohmann::json::parse(line);
        // The name is copied out before the move, because the key must not be read from an object
        // that has been moved from. A file reported twice would keep its last line.
        const std::string file = json["file"];
        lines[file] = std::move(json);
    }
    return lines;
}

// The report is taken by value, so the caller's stays whole. Erasing a key that is absent does
// nothing, so one list of keys serves reports with and without an export.
nlohmann::json Without(nlohmann::json json, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        json.erase(key);
    return json;
}

// The parameter is the value of --marked, given alike to the batch and to the server; answers
// under different settings would not be comparable.
class ServeParityTest : public ::testing::TestWithParam<std::string> { };

TEST_P(ServeParityTest, CheckExportAndExplainAnswerAsTheBatchDoes)
{
    const fs::path photo = test::TestPhotograph("id_white_01.jpg");
    std::vector<fs::path> files = FilesIn(photo.parent_path());
    for (const fs::path& fixture : FilesIn(PRAVIK_FIXTURE_DIR))
        files.push_back(fixture);

    const std::string marked = GetParam();
    TempDir dir;
    const auto batch = BatchRun(files, dir / "exports", marked);
    // Each path needs its own line before the loop starts, since the lookup with at() below throws
    // for a path that the batch did not report.
    ASSERT_EQ(batch.size(), files.size());

    ServeProcess server({"--workers", "4", "--marked", marked});
    const std::string boundary = "----WebKitFormBoundary7MA4YWxkTrZu0gW";
    const std::string form = "multipart/form-data; boundary=" + boundary;
    std::size_t accepted = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const nlohmann::json& expected = batch.at(file.string());
        const std::string bytes = test::ReadFile(file);
        // Named as the batch was given it, so that messages naming the file agree too.
        const std::string upload = test::BrowserForm(boundary, "photo", file.string(), bytes);

        const test::Reply checked = test::Post(server.Port(), "/v1/check", upload, form);
        ASSERT_EQ(checked.result_int(), 200) << checked.body();
        // In the batch's report these two keys hold the paths of written files. The plain check
        // route is asked for neither part, so they are removed before comparing.
        EXPECT_EQ(nlohmann::json::parse(checked.body()), Without(expected, {"export", "explanation"}));

        const test::Reply raw = test::Post(server.Port(), "/v1/check", bytes, "application/octet-stream");
        const auto rawJson = nlohmann::json::parse(raw.body());
        EXPECT_TRUE(rawJson["file"].is_null());
        // A raw body carries no file name. For the verdicts "seek" and "read" the comparison
        // therefore rests on the named upload above, and the explanation is not requested.
        if (expected["verdict"] != "seek" && expected["verdict"] != "read") {
            EXPECT_EQ(Without(rawJson, {"file"}), Without(expected, {"file", "export", "explanation"}));
            // The drawing names the file as the batch does: by its last component.
            const test::Reply explained =
                test::Post(server.Port(), "/v1/explain",
                           test::BrowserForm(boundary, "photo", file.filename().string(), bytes), form);
            ASSERT_EQ(explained.result_int(), 200);
            EXPECT_EQ(explained["Content-Type"], "image/png");
            EXPECT_EQ(explained["Pravik-Verdict"], expected["verdict"].get<std::string>());
            EXPECT_TRUE(explained.body() == test::ReadFile(expected["explanation"].get<std::string>()));
        }

        const test::Reply exported = test::Post(server.Port(), "/v1/export", upload, form);
        // The batch decides which answer is due: where it wrote an export, the route must return
        // those bytes, and otherwise 422 with the same report. In that branch the export key is
        // known to be absent, so only the explanation is taken out.
        if (expected.contains("export")) {
            ++accepted;
            ASSERT_EQ(exported.result_int(), 200);
            EXPECT_EQ(exported["Content-Type"], "image/jpeg");
            EXPECT_EQ(exported["Pravik-Verdict"], expected["verdict"].get<std::string>());
            EXPECT_TRUE(exported.body() == test::ReadFile(expected["export"].get<std::string>()));
        } else {
            EXPECT_EQ(exported.result_int(), 422);
            EXPECT_EQ(nlohmann::json::parse(exported.body()), Without(expected, {"explanation"}));
        }
    }
    // Without a minimum the test could pass with no export compared at all, by taking the 422
    // branch for each file. At least four must have been accepted.
    EXPECT_GT(accepted, 3u);
}

INSTANTIATE_TEST_SUITE_P(MarkedPhotos, ServeParityTest, ::testing::Values("accept", "recheck"));

} // namespace
} // namespace pravik

// pravik-check: the photo check without a window, for single photos and whole folders.
#include "AtomicFile.h"
#include "BatchRunner.h"
#include "BatchSummary.h"
#include "CsvTable.h"
#include "FolderWalk.h"
#include "ProgramDirectory.h"
#include "ProgressBar.h"
#include "Shard.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <cstring>
#include <iostream>

namespace {

// Also returned when an output folder cannot be created: in both cases no photo has been checked
// yet.
constexpr int kUsageError = 2;

bool MakeFolder(const std::optional<std::filesystem::path>& folder)
{
    if (!folder)
        return true;
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    // create_directories returns false for a folder that already exists, so success is read from
    // the error code instead.
    if (error) {
        std::cerr << "pravik-check: " << folder->string() << ": " << error.message() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Checks portrait photos against the registration photo rules. Folders are "
                 "searched for *.jpg and *.jpeg files."};
    std::vector<std::filesystem::path> arguments;
    bool json = false;
    std::optional<std::filesystem::path> csvFile;
    pravik::BatchOptions options;
    app.add_option("FILE", arguments, "Photo files and folders to check")->required()->type_name("PATH");
    app.add_flag("--json", json, "Print one JSON object per file (JSON Lines)");
    app.add_option("-j,--jobs", options.jobs, "Photos checked at once (default: one per core)")
        ->check(CLI::PositiveNumber);
    app.add_option("--export", options.exportDir, "Write each accepted photo here, ready to hand in")
        ->type_name("DIR");
    app.add_flag("--force", options.replaceExports, "Let --export replace existing files");
    app.add_option("--explain", options.explainDir, "Write a PNG per photo that shows why it passed or failed")
        ->type_name("DIR");
    app.add_option("--csv", csvFile, "Write a table of the results, one row per photo")->type_name("FILE");
    std::string marked = "accept";
    app.add_option("--marked", marked,
                   "Photos that carry the pass mark: accept them as they are (default), or check every rule")
        ->check(CLI::IsMember({"accept", "recheck"}))
        ->type_name("accept|recheck");
    // The callback dereferences ParseShard unchecked. That holds because CLI11 runs the validator
    // below first and throws a ParseError for text it refuses.
    app.add_option_function<std::string>(
           "--shard",
           [&](const std::string& text) { options.shard = *pravik::ParseShard(text); },
           "Check only part K of N of the files (every N-th from the K-th on, K counted from 0)")
        ->check(CLI::Validator(
            [](std::string& text) {
                // An empty string tells CLI11 that the value is valid; other text becomes the
                // error message.
                return pravik::ParseShard(text) ? std::string() : "expected K/N with 0 <= K < N, got " + text;
            },
            "K/N"))
        ->type_name("K/N");
    app.footer("Exit status: 0 when every photo was accepted, 1 otherwise, 2 on a usage error.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // exit prints the help or the error and gives CLI11's own code, which is 0 for --help.
        // Other codes are folded into 2, as the footer promises.
        int status = app.exit(error);
        return status == 0 ? 0 : kUsageError;
    }
    options.marked = marked == "recheck" ? pravik::MarkedPhotos::Recheck : pravik::MarkedPhotos::Accept;
    // Done before the first photo, so that an unusable folder ends the run at once rather than
    // after the work.
    if (!MakeFolder(options.exportDir) || !MakeFolder(options.explainDir))
        return kUsageError;
    // The two are joined as plain text, so the separator has to come from one of them.
    options.cascadePath = pravik::GetProgramDirectory() + pravik::kCascadeFileName;

    pravik::WalkResult walk = pravik::CollectPhotoFiles(arguments);
    // These errors do not stop the run, but walk.errors is looked at again below and makes the
    // exit status 1.
    for (const std::string& error : walk.errors)
        std::cerr << "pravik-check: " << error << '\n';

    // The total is the size of this shard, not of the whole list: with 40 files and part 1/4 the
    // bar counts to 10.
    pravik::ProgressBar progress(stderr, pravik::ShardPositions(walk.files.size(), options.shard).size());
    const bool stdoutShared = ::isatty(STDOUT_FILENO);
    pravik::BatchSummary summary;
    pravik::CsvTable csv;
    pravik::RunBatch(walk.files, options, [&](std::size_t index, pravik::PhotoReport&& report) {
        // The bar is on stderr. It is wiped before a report line only if stdout is a terminal too,
        // and before errors in any case, since they go to the bar's own stream. With stdout in a
        // pipe and no errors it stays in place.
        if (stdoutShared || !report.errors.empty())
            progress.Clear();
        // File names are bytes, not always UTF-8: replace what JSON cannot carry rather than stop.
        std::cout << (json ? report.json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) : report.line)
                  << '\n';
        for (const std::string& error : report.errors)
            std::cerr << "pravik-check: " << error << '\n';
        summary.Add(report.verdict, report.errors.empty());
        // Rows are taken from the JSON report whether or not --json was given.
        if (csvFile)
            csv.Add(report.json);
        progress.Update(index + 1);
    });
    progress.Clear();
    std::cout.flush();

    bool ok = walk.errors.empty() && summary.AllAccepted();
    if (csvFile) {
        const std::string& text = csv.Text();
        // The span only views the text that `csv` holds. An existing table is replaced even
        // without --force, which governs exports alone.
        auto outcome = pravik::WriteFileAtomically(
            *csvFile, {std::span(reinterpret_cast<const unsigned char*>(text.data()), text.size())});
        // The photos are done by now, so a table that cannot be written gives status 1, not 2.
        if (!outcome.ok) {
            std::cerr << "pravik-check: " << csvFile->string() << ": " << std::strerror(outcome.error) << '\n';
            ok = false;
        }
    }
    summary.Print(stderr);
    return ok ? 0 : 1;
}

/*
 * Runs one batch check from arguments to exit status. The arguments are parsed and the photo files
 * collected first, then the output places are tested and created, and only then does RunBatch
 * start its workers. Its callback prints and counts each report and gathers it for the CSV, which
 * is written after the batch. Reports go to standard output; errors, progress and the summary go
 * to standard error.
 */
#include "cli/CheckCommand.h"

#include "cli/BatchSummary.h"
#include "cli/CommandLine.h"
#include "cli/CsvTable.h"
#include "cli/FolderWalk.h"
#include "cli/OutputPlaces.h"
#include "cli/ProgressBar.h"
#include "cli/StandardOutput.h"
#include "files/OutputFile.h"
#include "files/PathText.h"
#include "files/ProgramDirectory.h"
#include "files/StandardStreams.h"
#include "report/JsonLine.h"

#include <iostream>
#include <system_error>

namespace {

constexpr int kNotAllAccepted = 1;

void Say(const std::string& text)
{
    std::cerr << "pravik-check: " << text << '\n';
}

} // namespace

namespace pravik {

int RunCheckCommand(int argc, char** argv)
{
    pravik::StandardOutput out;
    auto parsed = pravik::ParseCommandLine(argc, argv, out);
    if (const int* status = std::get_if<int>(&parsed))
        return *status;
    pravik::CommandLine& command = std::get<pravik::CommandLine>(parsed);
    pravik::BatchOptions& options = command.options;

    pravik::WalkResult walk = pravik::CollectPhotoFiles(command.arguments);
    for (const std::string& error : walk.errors)
        Say(error);
    if (auto refusal = pravik::RefuseOutputs(command, walk.files)) {
        Say(*refusal);
        return pravik::kUsageError;
    }
    if (walk.files.empty()) {
        Say("no photos found: the folders hold no *.jpg or *.jpeg file");
        return kNotAllAccepted;
    }
    if (auto failure = pravik::MakeOutputFolders(command)) {
        Say(*failure);
        return pravik::kUsageError;
    }
    options.cascadePath = pravik::PathFromText(pravik::GetProgramDirectory() + pravik::kCascadeFileName);

    // The total is the shard's share, not the whole list, because RunBatch numbers reports within
    // the shard.
    pravik::ProgressBar progress(stderr, pravik::ShardPositions(walk.files.size(), options.shard).size());
    const bool stdoutShared = pravik::IsTerminal(stdout);
    pravik::BatchSummary summary;
    pravik::CsvTable csv;
    // The callback runs on worker threads but one call at a time, so summary, csv and progress
    // need no lock; RunBatch joins its workers before it returns.
    pravik::RunBatch(walk.files, options, [&](std::size_t index, pravik::PhotoReport&& report) {
        if (stdoutShared || !report.errors.empty())
            progress.Clear();
        out.Line(command.json ? pravik::JsonLine(report.json) : report.line);
        for (const std::string& error : report.errors)
            Say(error);
        summary.Add(report.verdict, report.errors.empty());
        if (command.csvFile)
            csv.Add(report.json);
        // Reports arrive in input order, so index + 1 is the number done.
        progress.Update(index + 1);
    });
    progress.Clear();

    // Errors from the walk do not stop the photos that were found from being checked, yet they
    // make the status 1.
    bool ok = walk.errors.empty() && summary.AllAccepted() && !out.Failed();
    if (command.csvFile) {
        const std::string& text = csv.Text();
        auto outcome = pravik::WriteOutputFile(
            *command.csvFile, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
        if (!outcome.ok) {
            Say("--csv " + pravik::PathText(*command.csvFile)
                + ": not written: " + std::generic_category().message(outcome.error));
            ok = false;
        }
    }
    summary.Print(stderr);
    return ok ? 0 : kNotAllAccepted;
}

} // namespace pravik

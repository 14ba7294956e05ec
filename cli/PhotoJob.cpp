/*
 * Runs the check for one photo and turns its result into a PhotoReport. The verdict, JSON and text
 * line are filled in first; the requested output files follow, each adding its path to the JSON or
 * a line to the report's errors. A failed write leaves the verdict as it was.
 */
#include "cli/PhotoJob.h"

#include "check/CheckSequence.h"
#include "check/MendedCheck.h"
#include "files/PathText.h"
#include "report/CheckReport.h"
#include "report/ExportWriter.h"
#include "report/explain/ExplanationPng.h"

#include <system_error>

namespace pravik {

namespace {

// Expects an errno value. EEXIST gets the extra hint because the writers that refuse to replace a
// file are used when --force is absent.
std::string WriteError(const std::filesystem::path& file, const char* what,
                       const std::filesystem::path& target, int error)
{
    std::string text =
        PathText(file) + ": " + what + " " + PathText(target) + ": " + std::generic_category().message(error);
    if (error == EEXIST)
        text += " (--force replaces it)";
    return text;
}

// Needs options.exportDir to be set, which the caller tests. It has its own writer call, unlike
// the other outputs, because an export also carries the result's mark tag.
void Export(const std::filesystem::path& file, const std::string& stem, const BatchOptions& options,
            const CheckResult& result, PhotoReport& report)
{
    const auto target = *options.exportDir / PathFromText(stem + ".jpg");
    WriteOutcome outcome =
        WriteExportedPhoto(target, result.workingJpeg, options.replaceExisting, result.markTag);
    if (outcome.ok)
        report.json["export"] = PathText(target);
    else
        report.errors.push_back(WriteError(file, "not exported to", target, outcome.error));
}

// An output of the photo under `target`, kept unless --force, its path in the report's `field`.
void WriteOutput(const std::filesystem::path& file, const std::filesystem::path& target,
                 std::span<const unsigned char> bytes, const BatchOptions& options, const char* field,
                 const char* failure, PhotoReport& report)
{
    WriteOutcome outcome = options.replaceExisting ? WriteFileAtomically(target, {bytes})
                                                   : WriteNewFileAtomically(target, {bytes});
    if (outcome.ok)
        report.json[field] = PathText(target);
    else
        report.errors.push_back(WriteError(file, failure, target, outcome.error));
}

void Explain(const std::filesystem::path& file, const std::string& stem, const BatchOptions& options,
             const CheckResult& result, PhotoReport& report)
{
    // The picture is finished in memory before the target is touched, so a failure while drawing
    // it leaves no file behind.
    const std::vector<unsigned char> png = ExplanationPng(result, PathText(file.filename()));
    WriteOutput(file, *options.explainDir / PathFromText(stem + ".png"), png, options, "explanation",
                "no explanation written to", report);
}

} // namespace

PhotoReport ProcessPhoto(const std::filesystem::path& file, const std::string& outputStem,
                         const BatchOptions& options, cv::CascadeClassifier* cascade)
{
    CheckOptions checkOptions;
    checkOptions.cascadePath = options.cascadePath;
    // The caller supplies the classifier and keeps ownership; the key pointer below is likewise
    // borrowed from options, which outlives this call.
    checkOptions.preloadedCascade = cascade;
    checkOptions.marked = options.marked;
    checkOptions.markKeys = options.markKeys.get();
    const CheckResult result = RunMendedCheck(
        file, checkOptions, {.frame = options.frame, .whiten = options.whiten, .prepare = options.prepare});

    // Filled before any output is attempted, so an exception below still returns the full verdict.
    // The text line is fixed here too, which is why output paths appear only in the JSON.
    PhotoReport report;
    report.verdict = result.verdict;
    report.json = CheckReportJson(PathText(file), result);
    report.line = CheckReportLine(PathText(file), result);
    try {
        // A folder alone is not enough: without a prepared version in the result nothing is
        // written and the JSON gets no prepared_file.
        if (options.preparedDir && result.prepared)
            WriteOutput(file, *options.preparedDir / PathFromText(outputStem + ".jpg"), result.prepared->jpeg,
                        options, "prepared_file", "prepared photo not kept in", report);
        // Only a mending that was actually used is kept, so an attempt that was turned down leaves
        // no file here.
        if (options.whitenedDir && result.mending && result.mending->Used())
            WriteOutput(file, *options.whitenedDir / PathFromText(outputStem + ".jpg"), result.mending->jpeg,
                        options, "whitened_file", "mended photo not kept in", report);
        // The export depends on the verdict, while the explanation below is made for refused
        // photos as well.
        if (options.exportDir && IsAccepted(result.verdict))
            Export(file, outputStem, options, result, report);
        if (options.explainDir)
            Explain(file, outputStem, options, result, report);
    } catch (const std::exception& error) { // cv::Exception, std::bad_alloc
        // An exception skips the outputs still to come, but keeps those already written: if
        // drawing the explanation throws, the export and its JSON field remain.
        report.errors.push_back(PathText(file) + ": " + error.what());
    }
    return report;
}

} // namespace pravik

// pravik-check: the photo check without a window, for one or many files.
#include "CheckReport.h"
#include "CheckSequence.h"
#include "FaceDetection.h"
#include "ProgramDirectory.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv)
{
    CLI::App app{"Checks portrait photos against the registration photo rules."};
    std::vector<std::string> files;
    bool json = false;
    app.add_option("FILE", files, "Photo files to check")->required();
    app.add_flag("--json", json, "Print one JSON object per file (JSON Lines)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        int status = app.exit(error);
        return status == 0 ? 0 : 2;
    }

    pravik::CheckOptions options;
    options.cascadePath = pravik::GetProgramDirectory() + pravik::kCascadeFileName;
    auto cascade = pravik::LoadCascade(options.cascadePath);
    options.preloadedCascade = cascade.get();

    bool allAccepted = true;
    for (const std::string& file : files) {
        pravik::CheckResult result = pravik::RunCheckSequence(file, options);
        allAccepted = allAccepted && pravik::IsAccepted(result.verdict);
        if (json)
            std::cout << pravik::CheckReportJson(file, result).dump() << '\n';
        else
            std::cout << pravik::CheckReportLine(file, result) << '\n';
    }
    return allAccepted ? 0 : 1;
}

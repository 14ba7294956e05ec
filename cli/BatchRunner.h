#pragma once

#include "check/CheckSequence.h"
#include "check/Verdict.h"
#include "cli/Shard.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pravik {

struct BatchOptions {
    unsigned jobs = 0; // 0: one worker per core
    std::filesystem::path cascadePath;
    std::optional<std::filesystem::path> exportDir;
    bool replaceExisting = false;
    std::optional<std::filesystem::path> explainDir;
    MarkedPhotos marked = MarkedPhotos::Accept;
    std::shared_ptr<const MarkSigner> markKeys;       // a site's, with --mark-key
    bool prepare = false;                             // every photo prepared before its check
    std::optional<std::filesystem::path> preparedDir; // where the prepared JPEGs are kept
    bool frame = false;                               // a distant face framed closer before its check
    bool whiten = false;                              // a backdrop made white before its check
    std::optional<std::filesystem::path> whitenedDir; // where the mended photos are kept
    Shard shard; // only these files are checked; output names stay those of the whole list
};

// What the batch tells about one photo once its check and its outputs are done. Its moves may throw
// as nlohmann's ordered JSON's do.
struct PhotoReport { // NOLINT(bugprone-exception-escape)
    Verdict verdict = Verdict::Open;
    nlohmann::ordered_json json;     // the JSON report, with the paths of the outputs written
    std::string line;                // the text line
    std::vector<std::string> errors; // outputs that could not be written
};

using ReportSink = std::function<void(std::size_t index, PhotoReport&& report)>;

// Checks the files of the shard on worker threads, each with its own cascade, and hands the
// reports to `sink` strictly in input order, numbered within the shard, one call at a time, on
// whichever worker finished the next report. What the sink throws stops the batch and is thrown
// again here. OpenCV's own threading is switched off so that its threads do not multiply with the
// workers.
void RunBatch(const std::vector<std::filesystem::path>& files, const BatchOptions& options,
              const ReportSink& sink);

unsigned DefaultJobCount();

} // namespace pravik

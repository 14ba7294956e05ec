// The export of what a check of fuzzed bytes passed (or of a known pass when the bytes were
// refused), with the working file and the target disturbed in between as the fuzzer chooses, and
// the disk failing when it chooses. Only the photo that passed is ever exported, a saved export
// opens again as a marked photo, and a failed one leaves every file as it was.
#include "check/CheckSequence.h"
#include "check/FaceDetection.h"
#include "files/ExportLayout.h"
#include "files/PhotoExport.h"
#include "files/ProgramDirectory.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/Invariant.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <opencv2/imgcodecs.hpp>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace pravik;
namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using fuzz::Require;

// What happens to the working file between the check and the export. ConsumeEnum needs kMaxValue,
// which must stay equal to the last entry.
enum class WorkingFault { None, Deleted, Replaced, Folder, kMaxValue = Folder };
// Where the export is aimed. The first three kinds can be saved to; MakeScene marks the others as
// not writable.
enum class TargetKind {
    New,
    Existing,
    LinkToExisting,
    WorkingFile,
    LinkToWorkingFile,
    HardLinkToWorkingFile,
    Folder,
    InMissingFolder,
    kMaxValue = InMissingFolder
};
// 0 lets the real writer run; any other value is returned as the writer's failure.
constexpr int kWriteErrors[] = {0, ENOSPC, EDQUOT, EIO, EACCES, EROFS};

// A file that cannot be opened reads as empty.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry under `dir`: a file's bytes, a link's target, or nothing for a folder.
std::map<fs::path, std::pair<fs::file_type, Bytes>> Snapshot(const fs::path& dir)
{
    std::map<fs::path, std::pair<fs::file_type, Bytes>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // The link itself is looked at, not what it leads to, so a link replaced by a regular file
        // shows as a change.
        fs::file_type type = entry.symlink_status().type();
        Bytes content;
        if (type == fs::file_type::regular)
            content = ReadAll(entry.path());
        else if (type == fs::file_type::symlink) {
            std::string target = fs::read_symlink(entry.path()).string();
            content.assign(target.begin(), target.end());
        }
        entries[entry.path()] = {type, std::move(content)};
    }
    return entries;
}

// The paths of one export and what is expected of it. `writable` speaks for the target alone; a
// fault in the working file or a write error is judged separately.
struct Scene {
    fs::path working;
    fs::path target;
    fs::path writtenFile; // what a saved export fills
    bool writable = true;
};

// Disturbs the working file, which must already be in `dir`, and then sets up the target.
// `otherPhoto` must differ from the photo that passed, or a replaced working file would look
// undisturbed.
Scene MakeScene(const fs::path& dir, WorkingFault fault, TargetKind kind, const Bytes& otherPhoto)
{
    Scene scene{dir / kWorkingFileName, dir / "new.jpg", dir / "new.jpg"};
    switch (fault) {
    case WorkingFault::None: break;
    case WorkingFault::Deleted: fs::remove(scene.working); break;
    case WorkingFault::Replaced: fuzz::WriteInput(scene.working, otherPhoto); break;
    // The name still exists, but no longer as a file that can be read.
    case WorkingFault::Folder: fs::remove(scene.working), fs::create_directory(scene.working); break;
    }
    // Made for every kind of target, so that there is a neighbouring file which a stray write
    // would change.
    const fs::path existing = dir / "existing.jpg";
    fuzz::WriteInput(existing, Bytes(100, 'e'));
    switch (kind) {
    case TargetKind::New: break;
    case TargetKind::Existing: scene.target = scene.writtenFile = existing; break;
    // The export must write through the link: the bytes are expected in existing.jpg, and the link
    // has to remain a link.
    case TargetKind::LinkToExisting:
        fs::create_symlink(existing, dir / "link.jpg");
        scene.target = dir / "link.jpg";
        scene.writtenFile = existing;
        break;
    // Here and in the next two kinds the target is the working file under some name, so a save
    // would overwrite its own source.
    case TargetKind::WorkingFile: scene.target = scene.working, scene.writable = false; break;
    case TargetKind::LinkToWorkingFile:
        fs::create_symlink(scene.working, dir / "link.jpg");
        scene.target = dir / "link.jpg", scene.writable = false;
        break;
    case TargetKind::HardLinkToWorkingFile:
        // A deleted file or a folder cannot be hard-linked. Under any fault hard.jpg is simply
        // absent, and the fault already rules out a save.
        if (fault == WorkingFault::None)
            fs::create_hard_link(scene.working, dir / "hard.jpg");
        scene.target = dir / "hard.jpg", scene.writable = false;
        break;
    case TargetKind::Folder:
        fs::create_directory(dir / "folder");
        scene.target = dir / "folder", scene.writable = false;
        break;
    case TargetKind::InMissingFolder:
        // The parent folder is left uncreated, and a failed export must not leave it behind.
        scene.target = dir / "missing" / "new.jpg", scene.writable = false;
        break;
    }
    return scene;
}

} // namespace

// The order matters: the passed photo is stored, the scene disturbs it, a snapshot is taken, the
// export runs, and a second snapshot shows what the export alone changed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fs::path cascadePath = GetProgramDirectory() + kCascadeFileName;
    static const auto cascade = LoadCascade(cascadePath);
    static const fs::path photo = fuzz::ScratchDir() / "photo.jpg";
    static const fs::path dir = fuzz::ScratchDir() / "export";
    // A pass that any refused input falls back to, and another copy's pass that may replace it.
    static const auto markedPass = [](cv::Scalar colour) {
        Bytes bytes;
        cv::imencode(".jpg", cv::Mat(400, 300, CV_8UC3, colour), bytes);
        bytes.insert(bytes.end(), PASS_MARK.begin(), PASS_MARK.end());
        fuzz::WriteInput(photo, bytes);
        // The mark lets a plain coloured image through without a cascade, so these two passes do
        // not depend on face detection.
        return RunCheckSequence(photo, {cascadePath, nullptr}).workingJpeg;
    };
    static const Bytes fallback = markedPass({200, 90, 40});
    static const Bytes otherCopy = markedPass({40, 40, 220});
    Require(cascade != nullptr && !fallback.empty() && fallback != otherCopy,
            "the cascade loads and the two fallback passes differ");

    // FuzzedDataProvider takes these choices from the end of the input, so the photo's bytes stay
    // together at its front. They are consumed last because they use up all that is left.
    FuzzedDataProvider input(data, size);
    auto fault = input.ConsumeEnum<WorkingFault>();
    auto kind = input.ConsumeEnum<TargetKind>();
    int writeError = input.PickValueInArray(kWriteErrors);
    Bytes photoBytes = input.ConsumeRemainingBytes<unsigned char>();

    // Files left by the previous input would enter the snapshots, and an old link.jpg would make
    // create_symlink throw.
    fs::remove_all(dir);
    fs::create_directories(dir);
    fuzz::WriteInput(photo, photoBytes);
    // The check writes no file: the working file is kept as the window's workflow keeps it.
    CheckResult checked = RunCheckSequence(photo, {cascadePath, cascade.get()});
    const Bytes& passed = IsAccepted(checked.verdict) ? checked.workingJpeg : fallback;
    fuzz::WriteInput(dir / kWorkingFileName, passed);

    // The fuzzed photo may itself yield the same bytes as otherCopy; the fallback then serves as
    // the replacement, so that the two still differ.
    Scene scene = MakeScene(dir, fault, kind, passed == otherCopy ? fallback : otherCopy);
    auto before = Snapshot(dir);
    // An injected error stands in for the whole write and touches nothing on disk.
    auto writer = [&](const fs::path& target, std::initializer_list<std::span<const unsigned char>> parts) {
        return writeError ? WriteOutcome{false, writeError} : WriteFileAtomically(target, parts);
    };
    ExportOutcome outcome = ExportPhoto(scene.working, scene.target, passed, writer);
    auto after = Snapshot(dir);

    Require(!outcome.message.empty(), "every export outcome has a message");
    if (outcome.status != ExportStatus::Saved) {
        Require(after == before, "an export that did not save leaves every file as it was");
        return 0;
    }
    Require(fault == WorkingFault::None && scene.writable && writeError == 0,
            "an export saves only an undisturbed working file to a writable target");
    Bytes exported = passed;
    exported.insert(exported.end(), PASS_MARK.begin(), PASS_MARK.end());
    Require(ReadAll(scene.writtenFile) == exported, "the saved export is the passed photo and the pass mark");
    // The written file is taken out of both snapshots, since New adds it and Existing changes it.
    // Everything else must match, including a link that led to it.
    before.erase(scene.writtenFile);
    after.erase(scene.writtenFile);
    Require(after == before, "a saved export changes no other file");
    Require(RunCheckSequence(scene.writtenFile, {cascadePath, cascade.get()}).verdict == Verdict::PassMark,
            "a saved export opens again as a marked photo");
    return 0;
}

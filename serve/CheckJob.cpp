/*
 * Takes one uploaded photo from request body to Answer. The body is parsed first; a refused upload
 * or an oversized file is answered at once, and other photos go through RunMendedCheck and then
 * PhotoAnswer for the route. Exceptions derived from std::exception become a 500 answer here
 * instead of reaching the caller.
 */
#include "serve/CheckJob.h"

#include "check/DecoderMessages.h"
#include "check/MendedCheck.h"
#include "check/PhotoRules.h"
#include "serve/PhotoUpload.h"
#include "serve/RequestLog.h"

#include <thread>

namespace pravik {

Answer RunCheckJob(Route route, const std::string& contentType, BoundedBody body, const MendOptions& mend,
                   AnswerParts parts, const ServeOptions& options, cv::CascadeClassifier* cascade)
{
    try {
        if (options.checkDelay.count() > 0)
            std::this_thread::sleep_for(options.checkDelay);
        auto upload = ReadUpload(contentType, std::move(body));
        if (auto* refusal = std::get_if<UploadRefusal>(&upload)) {
            Answer answer = ErrorAnswer(refusal->status, refusal->error);
            answer.close = refusal->status == 400;
            return answer;
        }
        const UploadedPhoto& photo = std::get<UploadedPhoto>(upload);
        if (options.inspectPhoto)
            options.inspectPhoto(photo.bytes);
        const std::string name = ShownName(photo.name.value_or(kUnnamedUpload));
        // A file of exactly the limit already counts as too big. With mend.prepare set, size does
        // not end the job here and the photo goes on to the full check.
        if (photo.bytes.size() >= kPhotoFileSizeLimit && !mend.prepare)
            return PhotoAnswer(route, IntakeFailure(Verdict::Size, photo.bytes.size(), name), photo.name,
                               parts);

        CheckOptions check;
        check.cascadePath = options.cascadePath;
        check.preloadedCascade = cascade;
        check.marked = options.marked;
        check.markKeys = options.markKeys.get();
        DecoderMessages messages;
        // The span only points into the photo's bytes, which belong to upload, so upload has to
        // stay alive and unchanged until the check is done.
        const auto* bytes = reinterpret_cast<const unsigned char*>(photo.bytes.data());
        const std::span span(bytes, photo.bytes.size());
        const CheckResult result = RunMendedCheck(span, name, check, mend);
        if (!result.libraryError.empty())
            LogEvent(stderr, "library error", result.libraryError);
        Answer answer = PhotoAnswer(route, result, photo.name, parts);
        answer.decoderMessages = messages.Take();
        return answer;
    } catch (const std::exception& error) { // std::bad_alloc
        // What failed inside is for the log: it may name the server's own files.
        LogEvent(stderr, "internal error", error.what());
        return ErrorAnswer(500, "internal error");
    }
}

} // namespace pravik

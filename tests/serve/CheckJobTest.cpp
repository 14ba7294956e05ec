/*
 * Makes the photo inspection throw and checks where the message goes: the cause to stderr for the
 * operator, and only a fixed error to the client.
 */
#include "serve/CheckJob.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <stdexcept>

namespace pravik {
namespace {

TEST(CheckJobTest, AFailureInsideIsLoggedAndTheClientGetsAPlain500)
{
    ServeOptions options;
    options.inspectPhoto = [](std::string_view) {
        throw std::runtime_error("cannot map /srv/secret/cascade");
    };
    BoundedBody body(16);
    body.Append("photo", 5);
    // Capture starts before the job and ends before the assertions, so the log holds what the job
    // wrote.
    testing::internal::CaptureStderr();
    const Answer answer = RunCheckJob(Route::Check, "image/jpeg", std::move(body), {}, {}, options, nullptr);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(nlohmann::json::parse(answer.body), nlohmann::json({{"error", "internal error"}}));
    EXPECT_NE(log.find("cannot map /srv/secret/cascade"), std::string::npos) << log;
}

} // namespace
} // namespace pravik

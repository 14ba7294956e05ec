/*
 * Adds two durations of very different size and expects the exact sum, 992.5 + 0.1461234567 =
 * 992.6461234567, whose thirteen digits a stream's default precision of six would cut to 992.646.
 */
#include "serve/Metrics.h"

#include <gtest/gtest.h>

namespace pravik {
namespace {

TEST(MetricsTest, SumsKeepEveryDigitOfTheirDouble)
{
    Metrics metrics;
    metrics.CountRequest("/v1/check", 200, 992.5);
    metrics.CountRequest("/v1/check", 200, 0.1461234567);
    const std::string text = metrics.Render({});
    EXPECT_NE(text.find("pravik_request_duration_seconds_sum{route=\"/v1/check\"} 992.6461234567\n"),
              std::string::npos)
        << text;
}

} // namespace
} // namespace pravik

/*
 * Reads the K/N text of a shard and turns a shard into the list positions it covers.
 */
#include "cli/Shard.h"

#include <charconv>

namespace pravik {

namespace {

std::optional<std::size_t> ParseCount(std::string_view text)
{
    std::size_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "3x" is caught only by
    // comparing `end`.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Shard> ParseShard(const std::string& text)
{
    const auto slash = text.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto index = ParseCount(std::string_view(text).substr(0, slash));
    const auto count = ParseCount(std::string_view(text).substr(slash + 1));
    // This also refuses a count of 0, which would keep the loop in ShardPositions from advancing.
    if (!index || !count || *index >= *count)
        return std::nullopt;
    return Shard{*index, *count};
}

std::vector<std::size_t> ShardPositions(std::size_t size, const Shard& shard)
{
    std::vector<std::size_t> positions;
    // Part 1/4 of 10 entries gives 1, 5 and 9.
    for (std::size_t i = shard.index; i < size; i += shard.count)
        positions.push_back(i);
    return positions;
}

} // namespace pravik

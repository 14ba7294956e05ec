#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pravik {

// Part `index` of `count` of an input list: every count-th entry from the index-th on, so that
// the parts of a job array split one list without talking to each other.
struct Shard {
    std::size_t index = 0;
    std::size_t count = 1;
};

// "K/N" with 0 <= K < N; nothing for anything else.
std::optional<Shard> ParseShard(const std::string& text);

// The positions of a list of `size` entries that belong to `shard`, in list order.
std::vector<std::size_t> ShardPositions(std::size_t size, const Shard& shard);

} // namespace pravik

#include "files/MarkKeys.h"

#include "files/ExportLayout.h"
#include "files/HmacSha256.h"

#include <algorithm>

namespace pravik {

namespace {

static_assert(kHmacSha256Bytes == kMarkTagBytes);

// Every byte is compared, whatever differs first, so that the time taken tells nothing of the tag.
bool SameBytes(std::span<const unsigned char> a, std::span<const unsigned char> b)
{
    volatile unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

MarkKeys::MarkKeys(std::vector<MarkKey> keys) : m_keys(std::move(keys)) { }

MarkKeys::~MarkKeys()
{
    // The secrets leave no copy in memory that is handed out again.
    for (MarkKey& key : m_keys) {
        volatile unsigned char* byte = key.data();
        for (std::size_t i = 0; i < key.size(); ++i)
            byte[i] = 0;
    }
}

std::vector<unsigned char> MarkKeys::Tag(std::span<const unsigned char> jpeg) const
{
    const auto mac = HmacSha256(m_keys.front(), jpeg);
    return {mac.begin(), mac.end()};
}

bool MarkKeys::Verifies(std::span<const unsigned char> exported) const
{
    if (exported.size() < kMarkTagBytes + PASS_MARK.size() || !EndsWithPassMark(exported))
        return false;
    const auto jpeg = exported.first(exported.size() - kMarkTagBytes - PASS_MARK.size());
    const auto tag = exported.subspan(jpeg.size(), kMarkTagBytes);
    bool verified = false;
    for (const MarkKey& key : m_keys)
        verified = SameBytes(HmacSha256(key, jpeg), tag) || verified;
    return verified;
}

} // namespace pravik

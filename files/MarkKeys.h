#pragma once

#include "files/MarkSigner.h"

#include <vector>

namespace pravik {

using MarkKey = std::vector<unsigned char>;

// HMAC-SHA-256 over the exported JPEG. The first key signs; every key verifies, so that a new key
// can sign while photos signed by the old one are still handed back.
class MarkKeys final : public MarkSigner {
public:
    explicit MarkKeys(std::vector<MarkKey> keys);
    ~MarkKeys() override;
    MarkKeys(const MarkKeys&) = delete;
    MarkKeys& operator=(const MarkKeys&) = delete;

    std::vector<unsigned char> Tag(std::span<const unsigned char> jpeg) const override;
    bool Verifies(std::span<const unsigned char> exported) const override;

private:
    std::vector<MarkKey> m_keys;
};

} // namespace pravik

#pragma once

#include <span>
#include <vector>

namespace pravik {

// A site's keyed pass mark as the check sees it. An interface, so that a build that takes no key
// (the browser's) links no cryptography.
class MarkSigner {
public:
    virtual ~MarkSigner() = default;

    // The tag (kMarkTagBytes) that an export of `jpeg` carries between the JPEG and PASS_MARK.
    virtual std::vector<unsigned char> Tag(std::span<const unsigned char> jpeg) const = 0;

    // Whether `exported` is a JPEG, a tag and PASS_MARK, the tag one of the site's keys made for
    // that JPEG.
    virtual bool Verifies(std::span<const unsigned char> exported) const = 0;
};

} // namespace pravik

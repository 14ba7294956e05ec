// The keyed pass mark: HMAC-SHA-256 as the platform's library computes it, and what the keys
// accept.
#include "files/MarkKeys.h"
#include "files/ExportLayout.h"
#include "files/HmacSha256.h"

#include <gtest/gtest.h>

#include <string>

namespace pravik {
namespace {

using Bytes = std::vector<unsigned char>;

Bytes Repeated(unsigned char byte, std::size_t count)
{
    return Bytes(count, byte);
}

Bytes Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

// High half of the byte first: 0x4f gives "4f".
std::string Hex(std::span<const unsigned char> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes)
        hex += {kDigits[byte >> 4], kDigits[byte & 15]};
    return hex;
}

TEST(HmacSha256Test, GivesTheValuesOfRfc4231)
{
    // The key of case 4: the bytes 1 to 25 in order.
    Bytes counting;
    for (unsigned char byte = 1; byte <= 25; ++byte)
        counting.push_back(byte);
    struct Case {
        const char* name;
        Bytes key;
        Bytes data;
        std::string mac; // test case 5 gives the first 128 bits alone
    };
    const Case cases[] = {
        {"1", Repeated(0x0b, 20), Text("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"2", Text("Jefe"), Text("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"3", Repeated(0xaa, 20), Repeated(0xdd, 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"4", counting, Repeated(0xcd, 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"5", Repeated(0x0c, 20), Text("Test With Truncation"), "a3b6167473100ee06e0c796c2955552b"},
        {"6", Repeated(0xaa, 131), Text("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"7", Repeated(0xaa, 131),
         Text("This is a test using a larger than block-size key and a larger than block-size data. The "
              "key needs to be hashed before being used by the HMAC algorithm."),
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
        // Not in the RFC: empty spans, whose data pointer may be null.
        {"empty", {}, {}, "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    // The computed value is cut to the length of the expected one. Case 5 has 32 hex digits, so 16
    // of the 32 bytes are compared; the other cases compare the whole value.
    for (const Case& c : cases)
        EXPECT_EQ(Hex(HmacSha256(c.key, c.data)).substr(0, c.mac.size()), c.mac) << "test case " << c.name;
}

// A JPEG's stand-in: the keys never look inside it.
const Bytes kJpeg = [] {
    // Four opening bytes, 300 of filler and two closing ones: 306 bytes, so an index below 306 in
    // an exported file falls in the photo.
    Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0};
    // The product wraps at 256, for example 37 * 7 = 259 becomes 3, so the filler runs through
    // varied values.
    for (int i = 0; i < 300; ++i)
        jpeg.push_back(static_cast<unsigned char>(i * 7));
    jpeg.insert(jpeg.end(), {0xFF, 0xD9});
    return jpeg;
}();

// Builds the exported layout by hand: photo, tag, pass mark. The tag is computed over the photo
// alone, so the mark is not covered by it and has to be compared on its own.
Bytes Exported(const MarkSigner& keys, const Bytes& jpeg = kJpeg)
{
    Bytes bytes = jpeg;
    const Bytes tag = keys.Tag(jpeg);
    bytes.insert(bytes.end(), tag.begin(), tag.end());
    bytes.insert(bytes.end(), PASS_MARK.begin(), PASS_MARK.end());
    return bytes;
}

TEST(MarkKeysTest, TheTagIsHmacSha256OfTheJpegUnderTheFirstKey)
{
    // The two keys differ, so a tag made with the second one could not equal the value computed
    // from the first.
    const Bytes first = Repeated(1, 32), second = Repeated(2, 32);
    const MarkKeys keys({first, second});
    const Bytes tag = keys.Tag(kJpeg);
    ASSERT_EQ(tag.size(), kMarkTagBytes);
    // The hash comes back in another container type, so it is copied into a Bytes for the
    // comparison.
    const auto mac = HmacSha256(first, kJpeg);
    EXPECT_EQ(tag, Bytes(mac.begin(), mac.end()));
}

TEST(MarkKeysTest, VerifiesItsOwnExportsAndNothingChangedOrSignedElsewhere)
{
    const MarkKeys keys({Repeated(1, 32)});
    const Bytes exported = Exported(keys);
    EXPECT_TRUE(keys.Verifies(exported));

    // Flips the lowest bit of one byte in a copy. The exported bytes stay intact, so each refused
    // case differs from a valid file in one place.
    auto changed = [&](std::size_t at) {
        Bytes bytes = exported;
        bytes[at] ^= 0x01;
        return bytes;
    };
    // The tag starts right after the photo, at index 306.
    const std::size_t tagAt = kJpeg.size();
    Bytes truncated = exported; // one byte of the tag lost
    // With a byte gone the mark still ends the file, but the 32 bytes before it now begin with the
    // photo's last byte, so neither the tag nor the photo lines up.
    truncated.erase(truncated.begin() + static_cast<std::ptrdiff_t>(tagAt + 5));
    Bytes untagged = kJpeg; // as the window exports it
    untagged.insert(untagged.end(), PASS_MARK.begin(), PASS_MARK.end());
    Bytes trailing = exported;
    trailing.push_back(0);
    // The last bytes of a valid file, one fewer than tag and mark need together. A reader that
    // subtracted both lengths from the size without checking would go below zero.
    const Bytes tooShort(exported.end() - static_cast<std::ptrdiff_t>(kMarkTagBytes + PASS_MARK.size() - 1),
                         exported.end());
    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case refused[] = {
        {"a byte of the photo changed", changed(100)},
        {"the photo's first byte changed", changed(0)},
        {"the tag's first byte changed", changed(tagAt)},
        {"the tag's last byte changed", changed(tagAt + kMarkTagBytes - 1)},
        {"the mark changed", changed(exported.size() - 1)},
        {"the tag cut short", truncated},
        {"no tag", untagged},
        {"a byte after the mark", trailing},
        {"shorter than a tag and the mark", tooShort},
        {"nothing", {}},
        {"signed by another key", Exported(MarkKeys({Repeated(9, 32)}))},
    };
    // The refused files cover a change in each of the three parts, wrong lengths and a foreign
    // key. The name in the message tells which case failed.
    for (const Case& c : refused)
        EXPECT_FALSE(keys.Verifies(c.bytes)) << c.name;

    // The empty photo is a photo too: its tag covers no bytes.
    EXPECT_TRUE(keys.Verifies(Exported(keys, {})));
}

TEST(MarkKeysTest, ANewKeySignsWhileTheOldOneStillVerifies)
{
    // The new key is 40 bytes and the old one 32, so keys of different lengths work side by side
    // in one list.
    const Bytes oldKey = Repeated(1, 32), newKey = Repeated(2, 40);
    const MarkKeys before({oldKey});
    // Order matters: the first key signs, while a tag made with either is accepted. Putting the
    // new key behind the old one would keep signing with the old.
    const MarkKeys during({newKey, oldKey});
    const MarkKeys after({newKey});

    const Bytes signedBefore = Exported(before);
    const Bytes signedDuring = Exported(during);
    EXPECT_TRUE(during.Verifies(signedBefore));
    EXPECT_TRUE(during.Verifies(signedDuring));
    EXPECT_TRUE(after.Verifies(signedDuring)); // the new key signed it
    // A program that has not been given the new key refuses photos signed with it, so a verifier
    // needs the new key before the signer starts to use it.
    EXPECT_FALSE(before.Verifies(signedDuring));
    EXPECT_FALSE(after.Verifies(signedBefore)); // once the old key is gone, so are its photos
}

} // namespace
} // namespace pravik

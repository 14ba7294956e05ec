// Any bytes through the size readers, the decode bounds and the decoder alone: everything the check
// does before its rules, without the face detection that makes the whole check slow to fuzz. The
// readers and the decoder must agree, and nothing over the bounds may be decoded, down to the
// largest block the decoder asks for.
#include "check/PhotoDecoder.h"
#include "files/ExportLayout.h"
#include "fuzz/DecodeInvariants.h"
#include "fuzz/FuzzScratch.h"
#include "fuzz/Invariant.h"

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdint>

namespace {

using namespace pravik;
using fuzz::Require;

// A decoded pixel takes at most 8 bytes (four 16-bit samples), and so does the largest tile or
// strip that the bounds let through; the slack is for the decoders' own tables.
constexpr std::size_t kLargestAllowedBlock = kMaxDecodedPixels * 8 + (std::size_t{1} << 20);

std::atomic<std::size_t> g_largestBlock{0};

void NoteAllocation(const volatile void*, std::size_t size)
{
    std::size_t largest = g_largestBlock.load(std::memory_order_relaxed);
    while (size > largest
           && !g_largestBlock.compare_exchange_weak(largest, size, std::memory_order_relaxed)) { }
}

void NoteFree(const volatile void*) { }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    Require(hooked, "the allocation hooks are installed");
    static const std::filesystem::path file = fuzz::ScratchDir() / "photo.jpg";

    // The size rule refuses longer files before anything is read.
    if (size >= kPhotoFileSizeLimit)
        return 0;
    std::span<const unsigned char> bytes(data, size);
    const fuzz::DeclaredInput declared = fuzz::ReadDeclared(bytes);

    g_largestBlock = 0;
    DecodedPhoto decoded;
    try {
        decoded = DecodePhoto(bytes);
    } catch (const std::exception&) { // cv::Exception, std::bad_alloc: the check's library error
        return 0;
    }
    Require(g_largestBlock <= kLargestAllowedBlock,
            "the decoder allocates no block larger than the bounds allow");
    fuzz::RequireDecodedAsDeclared(declared, decoded.image);
    if (!decoded.image.empty())
        Require(decoded.decodedChannels == 1 || decoded.decodedChannels == 3 || decoded.decodedChannels == 4,
                "the decoder tells the channels it read: grey, colour or colour with alpha");
    if (declared.declared && declared.declared->unterminated && !decoded.image.empty()) {
        fuzz::WriteInput(file, bytes);
        fuzz::RequireLoadedAsTheFile(bytes, declared, decoded.image, file);
    }
    return 0;
}

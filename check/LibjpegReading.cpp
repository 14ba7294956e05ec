#include "check/LibjpegReading.h"

#include <array>
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace pravik {

namespace {

struct Reader {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it points to the reader
    std::jmp_buf jump;
    bool bytesEnded = false;
    bool damaged = false;
    bool inScan = false;
    bool ranOut = false;
};

Reader& ReaderOf(j_common_ptr info)
{
    return *reinterpret_cast<Reader*>(info->err);
}

void JumpOut(j_common_ptr info)
{
    std::longjmp(ReaderOf(info).jump, 1);
}

// libjpeg's warnings say what it made up for missing bytes.
void NoteWarning(j_common_ptr info, int level)
{
    if (level != -1)
        return; // trace messages
    Reader& reader = ReaderOf(info);
    switch (info->err->msg_code) {
    case JWRN_JPEG_EOF:
        reader.bytesEnded = true;
        // An arithmetic decoder takes a marker for zeros without a word: bytes that end inside a
        // scan are all that it tells.
        if (reader.inScan && reinterpret_cast<j_decompress_ptr>(info)->arith_code)
            reader.ranOut = true;
        break;
    case JWRN_HIT_MARKER: // a Huffman decoder needed bits that were not there
        if (reader.bytesEnded)
            reader.ranOut = true;
        else
            reader.damaged = true;
        break;
    default: reader.damaged = true; break;
    }
}

// Once the bytes have ended: whether every component (and, progressively, every coefficient at
// full precision) arrived in some scan.
bool AllScansArrived(const jpeg_decompress_struct& info, const std::array<bool, MAX_COMPONENTS>& scanned)
{
    for (int c = 0; c < info.num_components; ++c) {
        if (!scanned[c])
            return false;
        if (info.progressive_mode)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (info.coef_bits[c][k] != 0)
                    return false;
    }
    return true;
}

// Whether libjpeg will buffer the whole image's coefficients: its own test, on the first scan.
bool HasMultipleScans(const jpeg_decompress_struct& info)
{
    return info.progressive_mode || info.comps_in_scan < info.num_components;
}

} // namespace

std::optional<LibjpegReading> ReadWithLibjpeg(std::span<const unsigned char> jpeg)
{
    jpeg_decompress_struct info{};
    Reader reader{};
    info.err = jpeg_std_error(&reader.manager);
    reader.manager.error_exit = JumpOut;
    reader.manager.emit_message = NoteWarning;
    std::array<bool, MAX_COMPONENTS> scanned{};
    auto noteScan = [&] {
        reader.inScan = true;
        for (int i = 0; i < info.comps_in_scan; ++i)
            scanned[info.cur_comp_info[i]->component_index] = true;
    };
    // Only volatile values are sure to survive the jump.
    volatile bool headerRead = false, finished = false;
    volatile std::uint64_t width = 0, height = 0;
    volatile int scans = 0;
    if (setjmp(reader.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            headerRead = true;
            width = info.image_width;
            height = info.image_height;
            scans = 1; // the header ends at the first scan
            noteScan();
            // In buffered-image mode the input side reads every scan without output.
            info.buffered_image = TRUE;
            jpeg_start_decompress(&info);
            for (int status;
                 (status = jpeg_consume_input(&info)) != JPEG_REACHED_EOI && status != JPEG_SUSPENDED;) {
                if (status == JPEG_REACHED_SOS) {
                    scans = scans + 1;
                    noteScan();
                } else if (status == JPEG_SCAN_COMPLETED) {
                    reader.inScan = false;
                }
            }
            finished = true;
        }
    }
    LibjpegReading reading{width, height, scans, !finished};
    if (finished) {
        reading.ranOutOfData = reader.ranOut || (reader.bytesEnded && !AllScansArrived(info, scanned));
        reading.suppliedEnd = reader.bytesEnded;
        reading.damaged = reader.damaged;
    }
    jpeg_destroy_decompress(&info);
    if (!headerRead)
        return std::nullopt;
    return reading;
}

std::optional<std::uint64_t> CoefficientBufferBytes(std::span<const unsigned char> jpeg)
{
    jpeg_decompress_struct info{};
    Reader reader{};
    info.err = jpeg_std_error(&reader.manager);
    reader.manager.error_exit = JumpOut;
    reader.manager.emit_message = [](j_common_ptr, int) {};
    volatile bool headerRead = false;
    volatile std::uint64_t bytes = 0;
    if (setjmp(reader.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            headerRead = true;
            // Each component's blocks, its rows and columns rounded up to its sampling factors.
            std::uint64_t total = 0;
            for (int c = 0; HasMultipleScans(info) && c < info.num_components; ++c) {
                const jpeg_component_info& component = info.comp_info[c];
                auto roundUp = [](std::uint64_t n, std::uint64_t m) { return (n + m - 1) / m * m; };
                total += roundUp(component.width_in_blocks, component.h_samp_factor)
                         * roundUp(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
            }
            bytes = total;
        }
    }
    jpeg_destroy_decompress(&info);
    if (!headerRead)
        return std::nullopt;
    return bytes;
}

} // namespace pravik

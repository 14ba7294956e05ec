/*
 * Walks a JPEG in memory with libjpeg to learn its size and number of scans, without asking for
 * any pixels. An error jumps back into ViewWithLibjpeg, which still returns what was read if the
 * header had been accepted.
 */
#include "LibjpegScans.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace pravik::fuzz {

namespace {

// `manager` must stay the first member: libjpeg hands back a pointer to it, which JumpOut casts to
// the whole struct.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default one ends the process.
void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

void Silent(j_common_ptr, int) {}

} // namespace

std::optional<LibjpegView> ViewWithLibjpeg(std::span<const unsigned char> bytes)
{
    jpeg_decompress_struct info{};
    ErrorJump error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpOut;
    error.manager.emit_message = Silent;
    // Only volatile values are sure to survive the jump.
    volatile bool headerRead = false;
    volatile std::uint64_t width = 0, height = 0;
    volatile int scans = 0;
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            headerRead = true;
            width = info.image_width;
            height = info.image_height;
            scans = 1; // the header ends at the first scan
            // In buffered-image mode the input side reads every scan without output.
            info.buffered_image = TRUE;
            jpeg_start_decompress(&info);
            // Each later start of scan adds one to the header's: a file of three scans gives 1 + 2
            // = 3.
            for (int status; (status = jpeg_consume_input(&info)) != JPEG_REACHED_EOI && status != JPEG_SUSPENDED;)
                if (status == JPEG_REACHED_SOS)
                    scans = scans + 1;
        }
    }
    jpeg_destroy_decompress(&info);
    if (!headerRead)
        return std::nullopt;
    return LibjpegView{width, height, scans};
}

} // namespace pravik::fuzz

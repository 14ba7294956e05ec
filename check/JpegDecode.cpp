#include "check/JpegDecode.h"

#include "check/DecoderMessages.h"

#include <opencv2/imgcodecs.hpp>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace pravik {

namespace {

constexpr int kExifMarker = JPEG_APP0 + 1;

struct Errors {
    jpeg_error_mgr manager; // first, so that libjpeg's pointer to it points to these
    std::jmp_buf jump;
};

void JumpOutOfDecode(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
}

void KeepMessage(j_common_ptr info) noexcept
{
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    KeepDecoderMessage(text);
}

// The source OpenCV reads memory through: at the end of the bytes libjpeg is told to wait for more,
// which never come, rather than given an end marker.
void Nothing(j_decompress_ptr) { }
boolean NoMoreBytes(j_decompress_ptr)
{
    return FALSE;
}
void Skip(j_decompress_ptr info, long count)
{
    jpeg_source_mgr& source = *info->src;
    const auto skipped = std::min(static_cast<std::size_t>(std::max(count, 0L)), source.bytes_in_buffer);
    source.next_input_byte += skipped;
    source.bytes_in_buffer -= skipped;
}

void ToBgr(const JSAMPLE* in, unsigned char* out, int width, int components)
{
    for (int x = 0; x < width; ++x, in += components, out += 3) {
        if (components == 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        } else { // inverted CMYK, as OpenCV turns it into BGR
            const int k = in[3];
            out[2] = static_cast<unsigned char>(k - ((255 - in[0]) * k >> 8));
            out[1] = static_cast<unsigned char>(k - ((255 - in[1]) * k >> 8));
            out[0] = static_cast<unsigned char>(k - ((255 - in[2]) * k >> 8));
        }
    }
}

// The transform of OpenCV's EXIF orientation code (1 to 8).
void Orient(cv::Mat& image, int orientation)
{
    if (orientation >= 5 && orientation <= 8)
        cv::transpose(image, image);
    switch (orientation) {
    case 2:
    case 6: cv::flip(image, image, 1); break;
    case 3:
    case 7: cv::flip(image, image, -1); break;
    case 4:
    case 8: cv::flip(image, image, 0); break;
    default: break;
    }
}

// A 16 x 16 grey JPEG of four flat quadrants, whose corners tell every orientation apart.
const std::vector<unsigned char>& OrientationProbe()
{
    static const std::vector<unsigned char> probe = [] {
        cv::Mat quadrants(16, 16, CV_8UC1);
        for (int q = 0; q < 4; ++q)
            quadrants(cv::Rect(q % 2 * 8, q / 2 * 8, 8, 8)).setTo(q * 80);
        std::vector<unsigned char> jpeg;
        cv::imencode(".jpg", quadrants, jpeg);
        return jpeg;
    }();
    return probe;
}

// The orientation OpenCV reads from an EXIF segment: the probe carrying the segment, decoded by
// OpenCV, shows where its corners went, so that no parser of ours can differ from OpenCV's.
int ExifOrientation(const std::vector<unsigned char>& exif)
{
    const std::vector<unsigned char>& probe = OrientationProbe();
    const std::size_t length = exif.size() + 2;
    std::vector<unsigned char> marked{0xFF,
                                      0xD8,
                                      0xFF,
                                      static_cast<unsigned char>(0xE0 + 1),
                                      static_cast<unsigned char>(length >> 8),
                                      static_cast<unsigned char>(length)};
    marked.insert(marked.end(), exif.begin(), exif.end());
    marked.insert(marked.end(), probe.begin() + 2, probe.end());
    const cv::Mat seen = cv::imdecode(marked, cv::IMREAD_ANYCOLOR);
    if (seen.size() != cv::Size(16, 16))
        return 1;
    cv::Mat corners(2, 2, CV_8UC1);
    for (int q = 0; q < 4; ++q)
        corners.at<unsigned char>(q / 2, q % 2) =
            static_cast<unsigned char>((seen.at<unsigned char>(q / 2 * 8 + 4, q % 2 * 8 + 4) + 40) / 80);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        cv::Mat labels = (cv::Mat_<unsigned char>(2, 2) << 0, 1, 2, 3);
        Orient(labels, orientation);
        if (cv::countNonZero(labels != corners) == 0)
            return orientation;
    }
    return 1;
}

// The call sequence of OpenCV's JPEG decoder, over the same source. An error ends in a jump out of
// libjpeg to Run, past no C++ object: what it fills is this object's.
class Decoding {
public:
    ~Decoding() { jpeg_destroy_decompress(&m_info); }

    cv::Mat Run(std::span<const unsigned char> jpeg, int scaleDenominator)
    {
        m_info.err = jpeg_std_error(&m_errors.manager);
        m_errors.manager.error_exit = JumpOutOfDecode;
        m_errors.manager.output_message = KeepMessage;
        m_source = {jpeg.data(), jpeg.size(), Nothing, NoMoreBytes, Skip, jpeg_resync_to_restart, Nothing};
        if (setjmp(m_errors.jump) == 0) {
            jpeg_create_decompress(&m_info);
            m_info.src = &m_source;
            jpeg_save_markers(&m_info, kExifMarker, 0xFFFF);
            jpeg_read_header(&m_info, TRUE); // a suspended read fails below, as in OpenCV
            m_info.scale_num = 1;
            m_info.scale_denom = static_cast<unsigned int>(scaleDenominator);
            jpeg_calc_output_dimensions(&m_info);
            if (m_info.output_width > 0 && m_info.output_height > 0) {
                ReadRows();
                m_rowsRead = true;
                jpeg_finish_decompress(&m_info); // its failure keeps the rows, as in OpenCV
            }
        }
        if (!m_rowsRead)
            return {};
        return m_image;
    }

    // The first APP1 segment, Exif or not: where OpenCV looks for the orientation.
    const std::vector<unsigned char>& App1() const { return m_app1; }

private:
    void ReadRows()
    {
        const int width = static_cast<int>(m_info.output_width);
        const bool colour = m_info.num_components > 1;
        const bool cmyk = m_info.num_components == 4;
        m_info.out_color_space = cmyk ? JCS_CMYK : colour ? JCS_RGB : JCS_GRAYSCALE;
        m_info.out_color_components = cmyk ? 4 : colour ? 3 : 1;
        for (jpeg_saved_marker_ptr m = m_info.marker_list; m; m = m->next) {
            if (m->marker == kExifMarker) {
                m_app1.assign(m->data, m->data + m->data_length);
                break;
            }
        }
        m_image.create(static_cast<int>(m_info.output_height), width, colour ? CV_8UC3 : CV_8UC1);
        jpeg_start_decompress(&m_info);
        JSAMPARRAY line = (*m_info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&m_info), JPOOL_IMAGE,
                                                      static_cast<JDIMENSION>(width) * 4, 1);
        // A row the decoder cannot give keeps what the line held: the row above, as in OpenCV.
        for (int y = 0; y < m_image.rows; ++y) {
            jpeg_read_scanlines(&m_info, line, 1);
            if (colour)
                ToBgr(line[0], m_image.ptr(y), width, m_info.out_color_components);
            else
                std::memcpy(m_image.ptr(y), line[0], static_cast<std::size_t>(width));
        }
    }

    jpeg_decompress_struct m_info{};
    Errors m_errors{};
    jpeg_source_mgr m_source{};
    cv::Mat m_image;
    std::vector<unsigned char> m_app1;
    volatile bool m_rowsRead = false;
};

} // namespace

cv::Mat DecodeJpeg(std::span<const unsigned char> jpeg, int scaleDenominator)
{
    Decoding decoding;
    cv::Mat image = decoding.Run(jpeg, scaleDenominator);
    if (!image.empty() && decoding.App1().size() > 6)
        Orient(image, ExifOrientation(decoding.App1()));
    return image;
}

} // namespace pravik

// Writes small JPEGs of every kind a decoder must take into the folder it is given: baseline and
// progressive, Huffman and arithmetic, with and without restart intervals, each chroma subsampling,
// grey, and each EXIF orientation. A fuzzer that starts from these reaches in seconds the paths
// that a corpus of camera photos, all baseline 4:2:0, never shows it.
//   pravik-fuzz-jpeg-seeds DIR [WIDTH HEIGHT]
// At 37 x 29 and quality 75 by default; larger sides, at quality 95, with a fine texture make files
// over the size rule, which only a preparation decodes.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

struct Kind {
    std::string name;
    bool grey = false;
    int hSample = 2, vSample = 2; // of the luma, over chroma sampled once
    bool progressive = false;
    bool arithmetic = false;
    int restartInterval = 0; // in MCUs
    int orientation = 0;     // EXIF, 0 for none
};

// An APP1 segment with a TIFF directory that holds the orientation alone.
std::vector<unsigned char> ExifOrientation(int orientation)
{
    return {'E', 'x', 'i', 'f',  0,    0, 'M', 'M', 0, 42, 0, 0, 0,
            8,   0,   1,   0x01, 0x12, 0, 3,   0,   0, 0,  1, 0, static_cast<unsigned char>(orientation),
            0,   0,   0,   0,    0,    0};
}

std::vector<unsigned char> Encode(const Kind& kind, int width, int height, int quality)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = kind.grey ? 1 : 3;
    info.in_color_space = kind.grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (!kind.grey) {
        info.comp_info[0].h_samp_factor = kind.hSample;
        info.comp_info[0].v_samp_factor = kind.vSample;
    }
    info.arith_code = kind.arithmetic;
    info.restart_interval = kind.restartInterval;
    info.write_JFIF_header = kind.orientation == 0;
    if (kind.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    if (kind.orientation != 0) {
        auto exif = ExifOrientation(kind.orientation);
        jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    // A bright left half and a dark right one, with a ramp down the rows, so that turning the photo
    // shows, and a fine texture that no quality setting smooths away.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * info.input_components);
    while (info.next_scanline < info.image_height) {
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[x * info.input_components + c] = static_cast<unsigned char>(
                    (x < width / 2 ? 200 : 40) + c * 7 - static_cast<int>(info.next_scanline) * 20 / height
                    + ((x * 7919 + info.next_scanline * 104729) ^ (x * info.next_scanline)) % 31);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    std::vector<unsigned char> bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

std::vector<Kind> Kinds()
{
    std::vector<Kind> kinds;
    const struct {
        const char* name;
        int h, v;
    } samplings[] = {{"444", 1, 1}, {"422", 2, 1}, {"420", 2, 2}, {"411", 4, 1}, {"440", 1, 2}};
    for (bool grey : {false, true})
        for (const auto& sampling : samplings) {
            if (grey && sampling.h * sampling.v != 1)
                continue;
            for (bool progressive : {false, true})
                for (bool arithmetic : {false, true})
                    for (int restart : {0, 1, 3}) {
                        Kind kind{grey ? std::string("grey") : sampling.name};
                        kind.grey = grey;
                        kind.hSample = sampling.h;
                        kind.vSample = sampling.v;
                        kind.progressive = progressive;
                        kind.arithmetic = arithmetic;
                        kind.restartInterval = restart;
                        kind.name += std::string(progressive ? "_progressive" : "_baseline")
                                     + (arithmetic ? "_arithmetic" : "_huffman") + "_restart"
                                     + std::to_string(restart);
                        kinds.push_back(kind);
                    }
        }
    for (int orientation = 1; orientation <= 8; ++orientation) {
        Kind kind{"420_baseline_exif_orientation" + std::to_string(orientation)};
        kind.orientation = orientation;
        kinds.push_back(kind);
    }
    return kinds;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s DIR [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const int width = argc == 4 ? std::atoi(argv[2]) : 37, height = argc == 4 ? std::atoi(argv[3]) : 29;
    const int quality = argc == 4 ? 95 : 75;
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const Kind& kind : Kinds()) {
        // Odd sides by default, so that the last MCU of each row and column is partly outside the image.
        const auto bytes = Encode(kind, width, height, quality);
        std::ofstream(folder / (kind.name + ".jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

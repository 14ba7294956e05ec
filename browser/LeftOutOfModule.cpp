// Entry points of library parts that the module never reaches, defined here so that the linker
// takes none of the objects behind them: every byte of the module is downloaded by the page.
// The module writes only JPEG (sequential, Huffman-coded) and PNG, decodes JPEG to full colour
// with fancy upsampling, reads its one cascade, which is an XML file in today's format, and
// converts no YUV or Bayer images (no decoder hands those to cvtColor). Each stand-in fails as its
// library reports a failure, should anything reach it after all. Nor does it read compressed
// storage files.
#include <opencv2/core.hpp>

#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <zlib.h>

extern "C" {

namespace {

void NotCompiled(j_common_ptr info)
{
    ERREXIT(info, JERR_NOT_COMPILED);
}

} // namespace

// Colour quantizing, merged upsampling, arithmetic and progressive encoding.
void jinit_1pass_quantizer(j_decompress_ptr info)
{
    NotCompiled(reinterpret_cast<j_common_ptr>(info));
}

void jinit_2pass_quantizer(j_decompress_ptr info)
{
    NotCompiled(reinterpret_cast<j_common_ptr>(info));
}

void jinit_merged_upsampler(j_decompress_ptr info)
{
    NotCompiled(reinterpret_cast<j_common_ptr>(info));
}

void jinit_arith_encoder(j_compress_ptr info)
{
    NotCompiled(reinterpret_cast<j_common_ptr>(info));
}

void jinit_phuff_encoder(j_compress_ptr info)
{
    NotCompiled(reinterpret_cast<j_common_ptr>(info));
}

size_t WebPEncodeBGR(const uint8_t*, int, int, int, float, uint8_t**)
{
    return 0;
}

size_t WebPEncodeBGRA(const uint8_t*, int, int, int, float, uint8_t**)
{
    return 0;
}

size_t WebPEncodeLosslessBGR(const uint8_t*, int, int, int, uint8_t**)
{
    return 0;
}

size_t WebPEncodeLosslessBGRA(const uint8_t*, int, int, int, uint8_t**)
{
    return 0;
}

// A TIFF opened for reading writes no directory, also when it is closed.
int TIFFWriteDirectory(TIFF*)
{
    return 0;
}

int TIFFRewriteDirectory(TIFF*)
{
    return 0;
}

int _TIFFRewriteField(TIFF*, uint16_t, TIFFDataType, tmsize_t, void*)
{
    return 0;
}

// No .gz file opens, so nothing reads or writes one.
gzFile gzopen(const char*, const char*)
{
    return nullptr;
}

int gzclose(gzFile)
{
    return Z_STREAM_ERROR;
}

int gzeof(gzFile)
{
    return 1;
}

char* gzgets(gzFile, char*, int)
{
    return nullptr;
}

int gzputs(gzFile, const char*)
{
    return -1;
}

int gzrewind(gzFile)
{
    return -1;
}
}

namespace cv {

class FileStorage_API;
class FileStorageParser;
class FileStorageEmitter;

namespace {

[[noreturn]] void LeftOut(const char* what)
{
    CV_Error(Error::StsNotImplemented, std::string(what) + " is not in the browser's module");
}

} // namespace

Ptr<FileStorageParser> createYAMLParser(FileStorage_API*)
{
    LeftOut("YAML storage");
}

Ptr<FileStorageParser> createJSONParser(FileStorage_API*)
{
    LeftOut("JSON storage");
}

Ptr<FileStorageEmitter> createYAMLEmitter(FileStorage_API*)
{
    LeftOut("YAML storage");
}

Ptr<FileStorageEmitter> createJSONEmitter(FileStorage_API*)
{
    LeftOut("JSON storage");
}

void cvtColorBGR2YUV(InputArray, OutputArray, bool, bool)
{
    LeftOut("YUV conversion");
}

void cvtColorYUV2BGR(InputArray, OutputArray, int, bool, bool)
{
    LeftOut("YUV conversion");
}

void cvtColorOnePlaneYUV2BGR(InputArray, OutputArray, int, bool, int, int)
{
    LeftOut("YUV conversion");
}

void cvtColorYUV2Gray_ch(InputArray, OutputArray, int)
{
    LeftOut("YUV conversion");
}

void cvtColorBGR2ThreePlaneYUV(InputArray, OutputArray, bool, int)
{
    LeftOut("YUV conversion");
}

void cvtColorYUV2Gray_420(InputArray, OutputArray)
{
    LeftOut("YUV conversion");
}

void cvtColorThreePlaneYUV2BGR(InputArray, OutputArray, int, bool, int)
{
    LeftOut("YUV conversion");
}

void cvtColorTwoPlaneYUV2BGR(InputArray, OutputArray, int, bool, int)
{
    LeftOut("YUV conversion");
}

void cvtColorTwoPlaneYUV2BGRpair(InputArray, InputArray, OutputArray, int, bool, int)
{
    LeftOut("YUV conversion");
}

void demosaicing(InputArray, OutputArray, int, int)
{
    LeftOut("Bayer conversion");
}

namespace haar_cvt {

// Converts a cascade of the old format, which the module does not carry.
bool convert(const FileNode&, FileStorage&)
{
    LeftOut("Old cascade conversion");
}

} // namespace haar_cvt

} // namespace cv

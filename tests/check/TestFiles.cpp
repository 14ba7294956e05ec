/*
 * Supplies the tests with files, images and temporary changes to their surroundings. Folders and
 * environment variables are tied to objects whose destructors undo the change, while images and
 * files pass between the helpers as plain byte vectors that can be altered before use.
 */
#include "tests/check/TestFiles.h"

#include "files/ExportLayout.h"
#include "files/ProgramDirectory.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace pravik::test {

// The mask keeps twelve bits, the nine for reading, writing and executing and the three special
// ones. Links are followed, so the mode is that of the target.
std::optional<unsigned> FileMode(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return std::nullopt;
    return static_cast<unsigned>(status.permissions()) & 07777;
}

namespace {

// A null value means that the variable is to be removed, which differs from setting it to an empty
// string.
void SetVariable(const std::string& name, const char* value)
{
#ifdef _WIN32
    ::_putenv_s(name.c_str(), value ? value : ""); // an empty value unsets it there
#else
    if (value)
        ::setenv(name.c_str(), value, 1);
    else
        ::unsetenv(name.c_str());
#endif
}

} // namespace

TempDir::TempDir()
{
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("pravik-test-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

// The overload with an error code keeps a failed removal from throwing out of the destructor.
TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : m_name(std::move(name))
{
    // The old value is copied before the change, since the pointer from getenv may not survive it.
    // If there was none, the destructor removes the variable again.
    if (const char* previous = std::getenv(m_name.c_str()))
        m_previous = previous;
    SetVariable(m_name, value ? value->c_str() : nullptr);
}

ScopedEnvironment::~ScopedEnvironment()
{
    SetVariable(m_name, m_previous ? m_previous->c_str() : nullptr);
}

Bytes Encode(const cv::Mat& image, const std::string& extension)
{
    Bytes bytes;
    cv::imencode(extension, image, bytes);
    return bytes;
}

// A file that can't be opened gives an empty vector and no error, so callers notice it only by the
// missing content.
Bytes ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Collects six bits a character and emits a byte whenever eight are waiting. For "TWE=", T and W
// (19 and 22) make 1238, and 1238 >> 4 = 77 is 'M'; E leaves two spare bits after 'a', and '='
// ends the loop. Bits already used are shifted upwards and masked off. The text may hold only the
// alphabet and padding, as line breaks aren't skipped.
std::string FromBase64(const std::string& text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned group = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=')
            break;
        group = group << 6 | static_cast<unsigned>(alphabet.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>(group >> bits & 0xFF);
        }
    }
    return bytes;
}

Bytes WithPassMark(Bytes bytes)
{
    bytes.insert(bytes.end(), PASS_MARK.begin(), PASS_MARK.end());
    return bytes;
}

Bytes WithExifOrientation(Bytes jpeg)
{
    // The length counts its own two bytes but not the marker's, so these 36 bytes state 34; a
    // change to the entries must change it too. "MM" makes the numbers big-endian.
    const Bytes app1 = {0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0, 0, // marker, length 34
                        'M',  'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08,       // TIFF header, IFD at 8
                        0x00, 0x01,                                           // one entry
                        0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01,       // orientation, SHORT, 1
                        0x00, 0x06, 0x00, 0x00,                               // value 6
                        0x00, 0x00, 0x00, 0x00};                              // no next IFD
    jpeg.insert(jpeg.begin() + 2, app1.begin(), app1.end());
    return jpeg;
}

// cv::Mat takes rows first, so the arguments are swapped here.
cv::Mat Solid(int width, int height, cv::Scalar bgr)
{
    return cv::Mat(height, width, CV_8UC3, bgr);
}

std::filesystem::path InstalledCascade()
{
    return GetProgramDirectory() + kCascadeFileName;
}

std::filesystem::path TestPhotograph(const std::string& name)
{
    // ADD_FAILURE is used because the fatal assertions need a function returning void. The path is
    // returned all the same and the test goes on.
    std::filesystem::path path = std::filesystem::path(PRAVIK_TESTDATA_DIR) / name;
    if (!std::filesystem::exists(path))
        ADD_FAILURE() << "test photograph missing: " << path;
    return path;
}

} // namespace pravik::test

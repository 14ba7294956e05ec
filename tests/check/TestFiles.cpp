#include "TestFiles.h"

#include "ExportLayout.h"
#include "ProgramDirectory.h"

#include <opencv2/imgcodecs.hpp>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

namespace pravik::test {

TempDir::TempDir()
{
    std::random_device random;
    m_path = std::filesystem::temp_directory_path() / ("pravik-test-" + std::to_string(random()));
    std::filesystem::create_directories(m_path);
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedEnvironment::ScopedEnvironment(std::string name, std::optional<std::string> value)
    : m_name(std::move(name))
{
    if (const char* previous = std::getenv(m_name.c_str()))
        m_previous = previous;
    if (value)
        ::setenv(m_name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_previous)
        ::setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        ::unsetenv(m_name.c_str());
}

Bytes Encode(const cv::Mat& image, const std::string& extension)
{
    Bytes bytes;
    cv::imencode(extension, image, bytes);
    return bytes;
}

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

Bytes WithPassMark(Bytes bytes)
{
    bytes.insert(bytes.end(), PASS_MARK.begin(), PASS_MARK.end());
    return bytes;
}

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
    std::filesystem::path path = std::filesystem::path(PRAVIK_TESTDATA_DIR) / name;
    return std::filesystem::exists(path) ? path : std::filesystem::path();
}

} // namespace pravik::test

#pragma once

#include <opencv2/core.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pravik::test {

using Bytes = std::vector<unsigned char>;

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

Bytes Encode(const cv::Mat& image, const std::string& extension = ".jpg");
Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
Bytes WithPassMark(Bytes bytes);
// The bytes of standard base64, as the JSON reports carry them.
std::string FromBase64(const std::string& text);
// A JPEG with an EXIF orientation of 6, "rotate 90 degrees clockwise to view", just after SOI.
Bytes WithExifOrientation(Bytes jpeg);

// The permission bits of a file, setuid, setgid and sticky included; nothing when it is not there.
std::optional<unsigned> FileMode(const std::filesystem::path& path);

// Sets an environment variable, or unsets it for nullopt, until the object goes.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// A uniform BGR image.
cv::Mat Solid(int width, int height, cv::Scalar bgr = {255, 255, 255});

// The cascade installed beside the test programs.
std::filesystem::path InstalledCascade();

// A photograph of tests/photos; a missing one fails the test that asks for it.
std::filesystem::path TestPhotograph(const std::string& name);

} // namespace pravik::test

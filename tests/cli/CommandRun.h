#pragma once

#include "tests/check/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pravik::test {

struct Outcome {
    int status = -1;
    std::vector<std::string> out; // standard output, line by line
    std::string err;
};

std::string ReadText(const std::filesystem::path& path);

// Runs pravik-check in `dir` with `arguments` (shell words), its output kept in `dir`, or its
// standard output sent to `stdoutTarget` when one is given.
Outcome Check(const TempDir& dir, const std::string& arguments, const std::string& stdoutTarget = {});

// `text` as one shell word.
std::string Quoted(const std::string& text);

// A fresh folder and a photograph that passes; skipped where the test photographs are absent.
class PhotoCommandTest : public ::testing::Test {
protected:
    void SetUp() override;
    TempDir m_dir;
    std::filesystem::path m_photo;
};

} // namespace pravik::test

// Shared pieces of the velbrin tests: a scratch directory per test, running
// the built program, and image files written and read with OpenImageIO
// directly (straight alpha, values exactly as stored), independent of the code
// under test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velbrin::cli::test {

// A fresh directory for one test, removed afterwards.
class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }
    // Names of the files in the directory, sorted.
    std::vector<std::string> Files() const;

    std::filesystem::path dir_;
};

struct RunResult {
    int status = -1;  // exit status, or -1 if the program did not exit normally
    std::string out;
    std::string err;
};

// Runs the built velbrin with `args`.
RunResult RunVelbrinProgram(const std::vector<std::string>& args);

// Pixels as a file stores them: `channels` interleaved samples per pixel.
struct StoredImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::string format;           // "uint8", "uint16", "half", "float"
    std::vector<double> samples;  // in the file's units (0..255, 0..65535, floats)

    double At(int x, int y, int c) const { return samples[(static_cast<std::size_t>(y) * width + x) * channels + c]; }
};

// Writes samples given in the file's units, stored exactly as given (OpenEXR
// files take them as associated alpha, others as straight): "uint8", "uint16"
// or "float".
void WriteStored(const std::filesystem::path& path, const StoredImage& image);
// Reads the file's samples exactly as stored.
StoredImage ReadStored(const std::filesystem::path& path);

std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace velbrin::cli::test

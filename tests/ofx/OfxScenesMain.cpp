// Renders every scene through an OpenFX binary. `write DIR` stores the
// output images' bytes in DIR; `compare DIR` renders them again and counts
// the pixels that differ from the stored ones, failing on any.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OfxScenes.h"

namespace {

// A file that can't be opened gives an empty vector and no error. In compare mode its size then
// doesn't match, so a missing scene is reported as a difference.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Run(const std::string& mode, const std::filesystem::path& binary, const std::filesystem::path& dir)
{
    // One host, with the binary loaded once, serves all scenes.
    ofxhost::TestHost host(binary);
    if (host.Setup().createInstance != kOfxStatOK) {
        std::fprintf(stderr, "%s did not set up\n", binary.string().c_str());
        return 1;
    }
    if (mode == "write") std::filesystem::create_directories(dir);
    int failures = 0;
    for (const auto& scene : velbrin::ofxtest::OfxScenes()) {
        // A failed render throws out of the loop and ends the run in main, so the scenes after it
        // are not tried.
        const ofxhost::HostImage output = velbrin::ofxtest::RenderScene(host, scene);
        const std::filesystem::path file = dir / (scene.name + ".bin");
        if (mode == "write") {
            // The stream is a temporary, so the file is closed at the end of this statement.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(output.Storage().data()),
                       static_cast<std::streamsize>(output.Storage().size()));
            continue;
        }
        const std::vector<std::uint8_t> expected = ReadBytes(file);
        long differing = 0;
        if (expected.size() != output.Storage().size()) {
            // -1 stands for images of different size, where counting pixels has no meaning. It
            // isn't zero, so it counts as a failure below.
            differing = -1;
        } else {
            const std::size_t pixel = output.BytesPerPixel();
            // Steps a pixel at a time, so a pixel with several wrong channels counts once. Bytes
            // are compared, not values: for floats there is no tolerance, and 0.0 differs from
            // -0.0.
            for (std::size_t i = 0; i < expected.size(); i += pixel) {
                if (std::memcmp(&expected[i], &output.Storage()[i], pixel) != 0) ++differing;
            }
        }
        std::printf("%-24s %ld pixels differ\n", scene.name.c_str(), differing);
        // A mismatch is only counted, so one run lists the result of every scene.
        if (differing != 0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Run treats every mode but "write" as compare, so other words have to be stopped here. Wrong
    // usage exits with 2, a failed run with 1.
    if (argc != 4 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "compare") != 0)) {
        std::fprintf(stderr, "usage: %s write|compare BINARY.ofx DIR\n", argv[0]);
        return 2;
    }
    try {
        return Run(argv[1], argv[2], argv[3]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

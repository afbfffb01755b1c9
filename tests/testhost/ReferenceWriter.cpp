// velbrin_e2e_references DIR: renders every end-to-end scene with the native
// module and stores the outputs in DIR, one file per scene, for the Windows
// tests to compare the shipped module against.
#include "tests/testhost/ModuleUnderTest.h"
#include "tests/testhost/Scenes.h"

#include "testhost/WorldFile.h"

#include <cstdio>
#include <exception>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path directory = argv[1];
        std::filesystem::create_directories(directory);
        e2e::SetUpHost host;
        for (const e2e::Scene& scene : e2e::Scenes()) {
            const e2e::SceneFrame made = e2e::MakeSceneFrame(scene, host.Defaults());
            const testhost::RenderResult result = host.Render(made.frame, scene.protocol);
            if (result.error != PF_Err_NONE) {
                std::fprintf(stderr, "%s: the native module returned %d\n", scene.name.c_str(), result.error);
                return 1;
            }
            testhost::WriteWorld(result.output, directory / (scene.name + ".vlbw"));
        }
        if (!host.Balanced()) {
            std::fprintf(stderr, "the native module left the host unbalanced: %s\n", host.CheckBalance()[0].c_str());
            return 1;
        }
        std::printf("wrote %zu reference frames to %s\n", e2e::Scenes().size(), directory.string().c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velbrin_e2e_references: %s\n", e.what());
        return 1;
    }
}

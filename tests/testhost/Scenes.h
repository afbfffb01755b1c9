// The frames the end-to-end tests render on both platforms. The Windows tests
// compare the shipped module's renders of these scenes with the native
// module's, which the native reference writer stores as files.
#pragma once

#include "testhost/Host.h"
#include "testhost/World.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct Scene {
    std::string name;  // also the reference file's name
    int width;
    int height;
    testhost::Depth depth;
    PF_RationalScale downsample;
    std::optional<PF_LRect> request;
    testhost::Protocol protocol;
    void (*edit)(testhost::Parameters&);  // the user's settings, from the defaults
};

// Test names and messages show a scene by its name.
inline void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// Every scene at every depth.
std::vector<Scene> Scenes();

// A scene made ready to render: its layer (a pattern seeded by the scene) and frame.
struct SceneFrame {
    std::unique_ptr<testhost::World> layer;
    testhost::Frame frame;
};
SceneFrame MakeSceneFrame(const Scene& scene, const testhost::Parameters& defaults);

}  // namespace e2e

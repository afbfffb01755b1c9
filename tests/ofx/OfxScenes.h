// A fixed set of frames rendered through an OpenFX binary, the same on every
// platform: the native binary's renders are written to files, and the
// Windows binary's renders (under Wine) are compared with them.
#pragma once

#include <string>
#include <vector>

#include "ofxhost/HostImage.h"
#include "ofxhost/TestHost.h"

namespace velbrin::ofxtest {

struct OfxScene {
    std::string name;
    std::string depth;
    int k;  // render scale 1/k
    bool window;
    unsigned threads;
    int tiling;  // 0-based choice
    double hue;
    int blend;  // 0-based choice
};

std::vector<OfxScene> OfxScenes();

// The scene's output image, rendered by the binary `host` has loaded;
// throws std::runtime_error when the render fails.
ofxhost::HostImage RenderScene(ofxhost::TestHost& host, const OfxScene& scene);

}  // namespace velbrin::ofxtest

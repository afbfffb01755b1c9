/*
 * Builds a fixed list of scenes and renders any one of them to an output image that can be
 * compared byte for byte. OfxScenes crosses three depths with four set-ups; RenderScene puts a
 * scene's values on the host, draws the matching source from an integer hash and asks for the
 * frame. No random state or image file takes part, so the input depends on the scene alone. The
 * host is shared between scenes, so every value that varies has to be set again each time.
 */
#include "OfxScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "ofx/Identity.h"

namespace velbrin::ofxtest {
namespace {

// The picture's size at render scale 1. At k = 2 the source is 48 x 32.
constexpr int kWidth = 96;
constexpr int kHeight = 64;

// A busy, deterministic picture at full size, with every alpha from clear to
// opaque: each sample from a small integer hash of its place.
double PatternSample(int x, int y, int c, double full)
{
    // Unsigned arithmetic wraps by definition, so the products give the same bits on every
    // platform; signed overflow would be undefined. The constants, shifts and their order are part
    // of the picture: changing one changes every stored frame.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(c) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const double fraction = (h & 0xFFFF) / 65535.0;
    // Colour covers 0 to full, and alpha a quarter of full to full, which at byte depth is 63 to
    // 255 after the floor. For x = y = c = 0 the hash stays 0 and the sample is 0.
    const double value = c == 3 ? full * (0.25 + 0.75 * fraction) : full * fraction;
    // Integer depths hold whole numbers; float keeps the fraction.
    return full == 1.0 ? value : std::floor(value);
}

ofxhost::HostImage Source(const std::string& depth, int k)
{
    const double full = depth == kOfxBitDepthFloat ? 1.0 : depth == kOfxBitDepthShort ? 65535.0 : 255.0;
    // Point sampled as the other host downsamples: pixel i shows full-size
    // pixel floor((i + 0.5) * k).
    const int width = static_cast<int>(kWidth / static_cast<double>(k) + 0.5);
    const int height = static_cast<int>(kHeight / static_cast<double>(k) + 0.5);
    const OfxRectI rect{0, 0, width, height};
    ofxhost::HostImage image(rect, rect, depth, 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                // At k = 2 pixel 0 shows 1 and pixel 47 shows 95. The limit matters when the size
                // was rounded up: at k = 64 the width is 2, and pixel 1 would show column 96, one
                // past the end.
                const int fx = std::min(kWidth - 1, static_cast<int>((x + 0.5) * k));
                const int fy = std::min(kHeight - 1, static_cast<int>((y + 0.5) * k));
                image.Set(x, y, c, PatternSample(fx, fy, c, full));
            }
        }
    }
    return image;
}

}  // namespace

std::vector<OfxScene> OfxScenes()
{
    std::vector<OfxScene> scenes;
    for (const auto& [depth, d] : {std::pair{kOfxBitDepthByte, "byte"}, std::pair{kOfxBitDepthShort, "short"},
                                  std::pair{kOfxBitDepthFloat, "float"}}) {
        const std::string name = d;
        // The values follow the order of OfxScene's fields: name, depth, k, window, threads,
        // tiling, hue, blend. The four set-ups use each tiling once. Names also serve as file
        // names, so they must be unique and stay the same between runs.
        scenes.push_back({name + "-full", depth, 1, false, 1, 2, 0.0, 0});
        scenes.push_back({name + "-half-window", depth, 2, true, 2, 1, 35.0, 1});
        scenes.push_back({name + "-slide-hue", depth, 1, true, 1, 3, -80.0, 0});
        scenes.push_back({name + "-off-threads", depth, 1, false, 3, 0, 0.0, 1});
    }
    return scenes;
}

ofxhost::HostImage RenderScene(ofxhost::TestHost& host, const OfxScene& scene)
{
    using namespace ofx;
    host.SetThreads(scene.threads);
    host.SetParam(kParamAnchor, {31.5, 40.25});
    host.SetParam(kParamDistance, {17.0});
    host.SetParam(kParamDirection, {135.0});
    host.SetParam(kParamScale, {91.0});
    host.SetParam(kParamRotation, {-12.5});
    host.SetParam(kParamHueShift, {scene.hue});
    // SetParam takes doubles, for choices as well.
    host.SetParam(kParamTiling, {static_cast<double>(scene.tiling)});
    host.SetParam(kParamBlendMethod, {static_cast<double>(scene.blend)});

    const ofxhost::HostImage source = Source(scene.depth, scene.k);
    ofxhost::RenderRequest request;
    request.source = &source;
    // The canonical region keeps the full size at every scale: 96 x 64 at scale 0.5 is the 48 x 32
    // source.
    request.canonicalRod = {0, 0, static_cast<double>(kWidth), static_cast<double>(kHeight)};
    request.scale = 1.0 / scene.k;
    request.depth = scene.depth;
    // A known fill makes the pixels outside the window the same in every run, so whole images can
    // be compared.
    request.outputFill = 0;
    // The window is in pixels of the scaled source: 3, 5 to 89, 62 at k = 1 and 3, 5 to 41, 30 at
    // k = 2.
    if (scene.window) request.window = OfxRectI{3, 5, source.Width() - 7, source.Height() - 2};
    ofxhost::RenderResult result = host.Render(request);
    if (result.status != kOfxStatOK) {
        throw std::runtime_error("scene " + scene.name + " failed with status " + std::to_string(result.status));
    }
    // The move is needed because a member of a local is not moved by itself on return; without it
    // the image would be copied.
    return std::move(result.output);
}

}  // namespace velbrin::ofxtest

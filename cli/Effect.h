// The effect as a user of the host meets it: the module loaded, set up as the
// host sets up a fresh instance (global setup, then parameter setup), and
// frames rendered through our in-process host.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "cli/RawValues.h"
#include "cli/Raster.h"
#include "testhost/Host.h"
#include "testhost/Module.h"
#include "testhost/World.h"

namespace velbrin::cli {

// One frame to render: the layer at full resolution and what the host decides.
struct FrameRequest {
    RawParameters params{};
    Downsample downsample;
    std::optional<LayerRect> request;  // smart render only; none: the whole layer
    testhost::Protocol protocol = testhost::Protocol::Smart;
    int depth = 8;                     // bits per channel of the host's worlds
};

class Effect {
public:
    // Throws std::runtime_error when the module cannot be loaded or refuses
    // global or parameter setup.
    explicit Effect(const std::filesystem::path& modulePath);
    explicit Effect(std::unique_ptr<testhost::Module> module);

    const testhost::Module& Module() const { return *module_; }
    testhost::Host& Host() { return *host_; }
    // What global setup wrote: version and flag words.
    const PF_OutData& GlobalSetupData() const { return globalSetup_; }
    // The valid ranges the module declares for its number parameters.
    const ParameterRanges& Ranges() const { return ranges_; }

    // Renders `layer` and returns the output world; throws std::runtime_error
    // with the host's error code when a render command fails.
    testhost::World Render(const FileImage& layer, const FrameRequest& frame);

private:
    std::unique_ptr<testhost::Module> module_;
    std::unique_ptr<testhost::Host> host_;
    PF_OutData globalSetup_{};
    ParameterRanges ranges_;
};

// The frame `velbrin render` asks for on a layer of size `full`: the options
// checked against the module's `ranges` (UsageError otherwise), in worlds of
// the depth the options name, else `layerDepth`.
FrameRequest FrameFor(const RenderOptions& options, LayerSize full, int layerDepth, const ParameterRanges& ranges,
                      const OptionNames& names = CommandLineNames());

// The size of the image Effect::Render returns for `frame` on a layer of size
// `full`: the render-resolution layer, or the request clipped to it.
LayerSize ResultSize(const FrameRequest& frame, LayerSize full);

// The module beside the running executable unless `modulePath` names another.
std::filesystem::path ModulePathOr(const std::filesystem::path& modulePath);

// Reads the world back as a raster of the file sample type `type`.
FileImage FromWorld(const testhost::World& world, SampleType type);

// The world depth that keeps a file's samples: 8, 16 or 32.
int DepthFor(SampleType type);

}  // namespace velbrin::cli

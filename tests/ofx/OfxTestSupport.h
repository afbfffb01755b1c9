// Shared pieces of the OpenFX tests: the plug-in binary, real photographs as
// host images at a render scale, and the reference render of the same frame
// through the other host's module (what `velbrin render` does).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "cli/Effect.h"
#include "cli/Raster.h"
#include "effect/UserValues.h"
#include "ofxhost/HostImage.h"
#include "ofxhost/TestHost.h"
#include "testhost/World.h"

namespace velbrin::ofxtest {

std::filesystem::path PluginPath();
std::filesystem::path ModulePath();

// A photograph, cropped to at most `width` x `height` from its top-left
// corner to keep the tests cheap, with samples of `depth` (an OpenFX depth:
// byte keeps the file's 8-bit values, float divides them by 255).
cli::FileImage Photo(const std::string& name, const std::string& depth, int width = 160, int height = 112);

// The photograph as the host hands it in at a render scale of 1/k: point
// sampled as the other host downsamples, bottom row first, region of
// definition (0, 0, w, h).
ofxhost::HostImage SourceAtScale(const cli::FileImage& photo, const std::string& depth, int k);

// A render of the whole of `source` (at a render scale of 1/k, its region of
// definition (0, 0, w, h) scaled up by k in canonical units) at `depth`.
ofxhost::RenderRequest RequestFor(const ofxhost::HostImage& source, const std::string& depth, int k = 1);

// The world depth of an OpenFX depth.
int WorldDepth(const std::string& depth);

// Sets every parameter of the plug-in instance from user values, the anchor
// given in canonical coordinates.
void SetParams(ofxhost::TestHost& host, const UserValues& values, std::array<double, 2> canonicalAnchor);

// Expects `output` to hold, inside `window` (pixel coordinates, y up), the
// reference world's pixels bit for bit; the reference world's top-left pixel
// is the window's top-left. Returns the number of differing components.
long CountDifferences(const testhost::World& reference, const ofxhost::HostImage& output, const OfxRectI& window);

}  // namespace velbrin::ofxtest

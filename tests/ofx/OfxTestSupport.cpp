/*
 * Prepares photographs as input for both hosts and compares the two renders bit for bit. A
 * photograph is cropped, written into a world, downsampled there and copied into a host image,
 * from which the render request is built. The two image types differ in layout: a world starts at
 * the top row with alpha first, a host image at the bottom row with red first. Both the copy and
 * the comparison therefore flip rows and rotate components in the same way.
 */
#include "OfxTestSupport.h"

#include <cstring>

#include "cli/ImageFile.h"
#include "cli/PixelConversion.h"
#include "ofx/Identity.h"
#include "testhost/Downsample.h"

namespace velbrin::ofxtest {

std::filesystem::path PluginPath()
{
    return VELBRIN_OFX_PATH;
}

std::filesystem::path ModulePath()
{
    return VELBRIN_MODULE_PATH;
}

ofxhost::RenderRequest RequestFor(const ofxhost::HostImage& source, const std::string& depth, int k)
{
    ofxhost::RenderRequest request;
    // Only the address is kept, so the source image must outlive the request.
    request.source = &source;
    // Derived from the scaled image, not from the photograph: 80 x 56 pixels at k = 2 give a
    // canonical region of 160 x 112.
    request.canonicalRod = {0, 0, static_cast<double>(source.Width() * k), static_cast<double>(source.Height() * k)};
    request.scale = 1.0 / k;
    request.depth = depth;
    return request;
}

int WorldDepth(const std::string& depth)
{
    if (depth == kOfxBitDepthShort) return 16;
    if (depth == kOfxBitDepthFloat) return 32;
    // Any other string, not just the byte depth, ends up here.
    return 8;
}

cli::FileImage Photo(const std::string& name, const std::string& depth, int width, int height)
{
    const cli::FileImage file = cli::ReadImageFile(std::filesystem::path(VELBRIN_PHOTO_DIR) / name);
    // Throws std::bad_variant_access if the file did not decode to 8-bit samples.
    const auto& raster = std::get<cli::Raster<std::uint8_t>>(file);
    width = std::min(width, raster.width);
    height = std::min(height, raster.height);
    // The argument's value is ignored; its type alone selects the sample type of the crop.
    auto crop = [&](auto sample) {
        using Sample = decltype(sample);
        auto out = cli::Raster<Sample>::Make(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 4; ++c) {
                    const std::uint8_t v = raster.Pixel(x, y)[c];
                    if constexpr (std::is_same_v<Sample, float>) {
                        out.Pixel(x, y)[c] = static_cast<float>(v) / 255.0f;
                    } else {
                        out.Pixel(x, y)[c] = v;
                    }
                }
            }
        }
        return cli::FileImage(std::move(out));
    };
    // Short depth also takes the 8-bit branch.
    return depth == kOfxBitDepthFloat ? crop(0.0f) : crop(std::uint8_t{0});
}

ofxhost::HostImage SourceAtScale(const cli::FileImage& photo, const std::string& depth, int k)
{
    const int worldDepth = WorldDepth(depth);
    testhost::World full(cli::WidthOf(photo), cli::HeightOf(photo), static_cast<testhost::Depth>(worldDepth));
    const cli::WorldPixels pixels{full.Def().data, full.RowBytes(), full.Width(), full.Height()};
    cli::WithWorldPixel(worldDepth, [&](auto pixel) { cli::FillWorld<decltype(pixel)>(photo, pixels); });
    const PF_RationalScale ratio{1, static_cast<A_u_long>(k)};
    const testhost::World scaled = testhost::Downsample(full, ratio, ratio);

    const OfxRectI rect{0, 0, scaled.Width(), scaled.Height()};
    ofxhost::HostImage image(rect, rect, depth);
    for (int y = 0; y < scaled.Height(); ++y) {
        for (int x = 0; x < scaled.Width(); ++x) {
            for (int c = 0; c < 4; ++c) {
                // World components run alpha, red, green, blue; ours red .. alpha.
                image.Set(x, scaled.Height() - 1 - y, c, scaled.Get(x, y, (c + 1) % 4));
            }
        }
    }
    return image;
}

void SetParams(ofxhost::TestHost& host, const UserValues& values, std::array<double, 2> canonicalAnchor)
{
    using namespace ofx;
    host.SetParam(kParamAnchor, {canonicalAnchor[0], canonicalAnchor[1]});
    host.SetParam(kParamDistance, {values.distance});
    host.SetParam(kParamDirection, {values.direction});
    host.SetParam(kParamScale, {values.scale});
    host.SetParam(kParamRotation, {values.rotation});
    host.SetParam(kParamWeightRed, {values.weights[0]});
    host.SetParam(kParamWeightGreen, {values.weights[1]});
    host.SetParam(kParamWeightBlue, {values.weights[2]});
    host.SetParam(kParamHueShift, {values.hue});
    // User values count choices from 1, the plug-in's choice parameters from 0, so the first blend
    // method is sent as 0.
    host.SetParam(kParamBlendMethod, {static_cast<double>(values.blend - 1)});
    host.SetParam(kParamTiling, {static_cast<double>(values.tiling - 1)});
}

long CountDifferences(const testhost::World& reference, const ofxhost::HostImage& output, const OfxRectI& window)
{
    EXPECT_EQ(reference.Width(), window.x2 - window.x1);
    EXPECT_EQ(reference.Height(), window.y2 - window.y1);
    const std::size_t component = output.BytesPerPixel() / 4;
    long differences = 0;
    for (int y = 0; y < reference.Height(); ++y) {
        for (int x = 0; x < reference.Width(); ++x) {
            // The offset uses the output's pixel size, so both images must have the same depth.
            const std::uint8_t* expected = reference.Row(y) + static_cast<std::size_t>(x) * output.BytesPerPixel();
            // With a window of y1 = 1 and y2 = 8, reference row 0 is compared with y = 7 and row 6
            // with y = 1.
            const std::uint8_t* actual = output.Pixel(window.x1 + x, window.y2 - 1 - y);
            for (int c = 0; c < 4; ++c) {
                // Comparing bytes rather than values makes 0.0f and -0.0f count as different,
                // while NaNs with equal bits match.
                if (std::memcmp(expected + ((c + 1) % 4) * component, actual + c * component, component) != 0) {
                    ++differences;
                }
            }
        }
    }
    return differences;
}

}  // namespace velbrin::ofxtest

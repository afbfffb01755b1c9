// The plug-in's calls as a host makes them, without a host: the built library
// loaded with dlopen, every frame checked against the other host's render.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/frei0r/Frei0rPlugin.h"
#include "tests/frei0r/OtherHost.h"

namespace velbrin::frei0r::test {
namespace {

using Image = cli::Raster<std::uint8_t>;

// A deterministic picture with opaque, partly and wholly transparent pixels.
Image Pattern(std::int32_t width, std::int32_t height, unsigned seed = 1)
{
    Image image = Image::Make(width, height);
    std::mt19937 random(seed);
    // The engine's sequence is fixed by the C++ standard and masking avoids a library-specific
    // distribution, so a seed gives the same picture everywhere.
    for (std::uint8_t& sample : image.rgba) sample = static_cast<std::uint8_t>(random() & 0xFF);
    // Index 3 is the first alpha and 16 samples are four pixels, so pixels 0, 4, 8 and so on
    // become opaque.
    for (std::size_t i = 3; i < image.rgba.size(); i += 16) image.rgba[i] = 255;
    // Every fifth pixel from pixel 1 becomes wholly transparent. Where both steps meet, as at
    // pixel 16 (sample 67), this later loop wins.
    for (std::size_t i = 7; i < image.rgba.size(); i += 20) image.rgba[i] = 0;
    return image;
}

void ExpectSamePixels(const Image& actual, const Image& expected, const std::string& what)
{
    // The sizes come first because std::mismatch below is given no end for `expected`. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(actual.width, expected.width) << what;
    ASSERT_EQ(actual.height, expected.height) << what;
    const auto mismatch = std::mismatch(actual.rgba.begin(), actual.rgba.end(), expected.rgba.begin());
    EXPECT_TRUE(mismatch.first == actual.rgba.end())
        << what << ": first difference at sample " << (mismatch.first - actual.rgba.begin());
}

// Distance 10 pixels, turned and scaled copies, a hue turn: every part of the
// effect at work even on frames of a few pixels.
const std::vector<double> kBusyValues{0.3, 0.6, 0.02, 0.1, 0.15, 0.05, 0.9, 0.4, 0.1, 0.2, 0.0, 1.0 / 3.0};

// The options that kBusyValues maps to, so the two must be changed together: 0.02 * 500 = 10
// pixels, 0.1 * 360 = 36 degrees, 0.4 * 400 - 200 = -40 %. The blend method stays at its default,
// Add, which matches the 0.0 at index 10.
cli::RenderOptions BusyOptions(const Image& image)
{
    cli::RenderOptions options;
    options.anchor = std::array<double, 2>{0.3 * image.width, 0.6 * image.height};
    options.distance = 10.0;
    options.direction = 36.0;
    options.scale = 150.0;
    options.rotation = 18.0;
    options.weights = {160.0, -40.0, -160.0};
    options.hue = 72.0;
    options.tiling = kTilingRepeat;
    return options;
}

// GoogleTest builds a new fixture for each test, so every test opens the library itself. Instances
// held in a test body are destroyed before this member closes the library.
class PluginCalls : public ::testing::Test {
protected:
    Frei0rPlugin plugin{PluginPath()};
};

TEST_F(PluginCalls, DescribeTheFilterAndItsThirteenParameters)
{
    f0r_plugin_info_t info{};
    plugin.getPluginInfo(&info);
    EXPECT_STREQ(info.name, "RQ Velbrin");
    EXPECT_STREQ(info.author, "rqvisual.net");
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_FILTER);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_RGBA8888);
    EXPECT_EQ(info.frei0r_version, FREI0R_MAJOR_VERSION);
    EXPECT_EQ(info.major_version, 1);
    EXPECT_EQ(info.minor_version, 0);
    EXPECT_EQ(info.num_params, 13);
    EXPECT_STREQ(info.explanation, "Red, green and blue moved, scaled and turned apart.");

    struct Expected {
        const char* name;
        int type;
        const char* explanation;
    };
    // The order matters as much as the text, since values are set and read by these indices.
    const Expected params[] = {
        {"anchor_x", F0R_PARAM_DOUBLE, "Anchor X = v * frame width (pixels, from the left)"},
        {"anchor_y", F0R_PARAM_DOUBLE, "Anchor Y = v * frame height (pixels, from the top)"},
        {"distance", F0R_PARAM_DOUBLE, "Distance = v * 500 pixels"},
        {"direction", F0R_PARAM_DOUBLE, "Direction = v * 360 degrees"},
        {"scale", F0R_PARAM_DOUBLE, "Scale = v * 1000 %"},
        {"rotation", F0R_PARAM_DOUBLE, "Rotation = v * 360 degrees"},
        {"weight_red", F0R_PARAM_DOUBLE, "Weight Red = v * 400 - 200 %"},
        {"weight_green", F0R_PARAM_DOUBLE, "Weight Green = v * 400 - 200 %"},
        {"weight_blue", F0R_PARAM_DOUBLE, "Weight Blue = v * 400 - 200 %"},
        {"hue_shift", F0R_PARAM_DOUBLE, "Hue Shift = v * 360 degrees"},
        {"negative_add", F0R_PARAM_BOOL, "Blend Method: Negative Add when set, else Add"},
        {"tiling", F0R_PARAM_DOUBLE, "Tiling: round(v * 3) picks Off Repeat Mirror Slide"},
        {"reference_width", F0R_PARAM_DOUBLE,
         "Reference Width = v pixels, the frame width Distance refers to (0: the frame's own)"},
    };
    for (int i = 0; i < 13; ++i) {
        f0r_param_info_t param{};
        plugin.getParamInfo(&param, i);
        EXPECT_STREQ(param.name, params[i].name) << i;
        EXPECT_EQ(param.type, params[i].type) << i;
        EXPECT_STREQ(param.explanation, params[i].explanation) << i;
    }

    // Indices outside the table leave the record alone.
    for (int index : {-1, 13, std::numeric_limits<int>::max()}) {
        f0r_param_info_t param{"untouched", 77, nullptr};
        plugin.getParamInfo(&param, index);
        EXPECT_STREQ(param.name, "untouched") << index;
        EXPECT_EQ(param.type, 77) << index;
    }
}

TEST_F(PluginCalls, StartWithTheDefaultsKeepAnyFiniteValueAndRefuseTheRest)
{
    // The deleter is the plug-in's own f0r_destruct, so the instance is released by the library
    // that made it, even when an ASSERT leaves the test early.
    const std::unique_ptr<void, decltype(plugin.destruct)> instance(plugin.construct(8, 8), plugin.destruct);
    ASSERT_NE(instance, nullptr);
    // Through the map these are the effect's defaults: distance 0.2 * 500 = 100 pixels, direction
    // 0.25 * 360 = 90 degrees, weights 100, 0 and -100 %, and tiling 2/3 * 3 = 2, Mirror.
    const double defaults[13] = {0.5, 0.5, 0.2, 0.25, 0.1, 0.0, 0.75, 0.5, 0.25, 0.0, 0.0, 2.0 / 3.0, 0.0};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(plugin.Get(instance.get(), i), defaults[i]) << i;

    // Values beyond [0, 1] are the host's to pass and are kept as given; the
    // map clamps them only on the way to the effect.
    for (int i = 0; i < 13; ++i) {
        // The bool at index 10 goes through this loop too, so it must read back as 0.37 or -4.5
        // and not as 0 or 1.
        for (double value : {0.0, 1.0, 0.37, -4.5, 1e6, -0.0}) {
            plugin.Set(instance.get(), i, value);
            EXPECT_EQ(plugin.Get(instance.get(), i), value) << i;
        }
        // A known value, different from those tried above, shows that a refused one leaves the
        // last accepted value in place instead of restoring the default.
        plugin.Set(instance.get(), i, 0.625);
        for (double refused : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
            plugin.Set(instance.get(), i, refused);
            EXPECT_EQ(plugin.Get(instance.get(), i), 0.625) << i << " after " << refused;
        }
    }

    // Bad indices and null records neither crash nor change anything.
    plugin.Set(instance.get(), 13, 0.1);
    plugin.Set(instance.get(), -1, 0.1);
    plugin.setParamValue(instance.get(), nullptr, 0);
    plugin.getParamValue(instance.get(), nullptr, 0);
    plugin.setParamValue(nullptr, nullptr, 0);
    EXPECT_EQ(plugin.Get(instance.get(), 0), 0.625);
    EXPECT_EQ(plugin.Get(instance.get(), 13), -12345.0);  // the helper's marker, untouched
}

TEST_F(PluginCalls, RenderTinyAndOddFramesAsTheOtherHost)
{
    // Single pixels, rows and columns put the edges everywhere. At 7x3 the busy anchor falls
    // between pixels, at 2.1 and 1.8, and the distance of 10 pixels is longer than the frame is
    // wide.
    const std::pair<std::int32_t, std::int32_t> sizes[] = {{1, 1}, {1, 2}, {2, 1}, {3, 5}, {7, 3},
                                                          {17, 1}, {1, 17}, {33, 9}, {64, 48}};
    for (const auto& [width, height] : sizes) {
        const Image image = Pattern(width, height);
        const std::string what = std::to_string(width) + "x" + std::to_string(height);
        ExpectSamePixels(plugin.Render(image), RenderInOtherHost(image, {}), what + " defaults");
        ExpectSamePixels(plugin.Render(image, kBusyValues), RenderInOtherHost(image, BusyOptions(image)),
                         what + " busy");
    }
}

TEST_F(PluginCalls, RenderInPlaceAndThroughTheGeneralUpdate)
{
    const Image image = Pattern(37, 21);
    const Image expected = RenderInOtherHost(image, BusyOptions(image));
    const std::unique_ptr<void, decltype(plugin.destruct)> instance(plugin.construct(37, 21), plugin.destruct);
    // Index 12, the reference width, keeps its default of 0, so the distance refers to the frame's
    // own width and matches BusyOptions.
    for (int i = 0; i < 12; ++i) plugin.Set(instance.get(), i, kBusyValues[static_cast<std::size_t>(i)]);

    std::vector<std::uint32_t> frame = ToWords(image);
    // Input and output are one buffer here, so the result is right only if pixels already written
    // are not read back as source.
    plugin.update(instance.get(), 0.0, frame.data(), frame.data());
    ExpectSamePixels(FromWords(frame, 37, 21), expected, "in place");

    const std::vector<std::uint32_t> in = ToWords(image);
    std::vector<std::uint32_t> out(in.size());
    // A filter has one input, so the second and third frames are null. The time differs from the
    // call above but the expected picture does not: time plays no part.
    plugin.update2(instance.get(), 1.0, in.data(), nullptr, nullptr, out.data());
    ExpectSamePixels(FromWords(out, 37, 21), expected, "f0r_update2");

    // Missing frames or instance: nothing happens, nothing crashes.
    plugin.update(instance.get(), 0.0, nullptr, out.data());
    // `out` still holds the finished picture, so the comparison below shows that calls lacking an
    // input or an instance neither draw nor clear it.
    plugin.update(instance.get(), 0.0, in.data(), nullptr);
    plugin.update(nullptr, 0.0, in.data(), out.data());
    ExpectSamePixels(FromWords(out, 37, 21), expected, "after calls without frames");
}

TEST_F(PluginCalls, KeepNothingFromFrameToFrame)
{
    // One instance and one output buffer serve all three frames, so anything carried over from an
    // earlier picture or distance would show from the second frame on.
    const std::unique_ptr<void, decltype(plugin.destruct)> instance(plugin.construct(24, 16), plugin.destruct);
    std::vector<std::uint32_t> out(24 * 16);
    for (unsigned seed = 1; seed <= 3; ++seed) {
        const Image image = Pattern(24, 16, seed);
        // Dividing by 64 is exact in binary: seed 3 gives 0.046875 * 500 = 23.4375, the same
        // double as 7.8125 * 3 below, so rounding cannot make the two renders differ.
        plugin.Set(instance.get(), 2, seed / 64.0);  // exact steps of 7.8125 pixels
        const std::vector<std::uint32_t> in = ToWords(image);
        plugin.update(instance.get(), seed, in.data(), out.data());
        cli::RenderOptions options;
        options.distance = 7.8125 * seed;
        ExpectSamePixels(FromWords(out, 24, 16), RenderInOtherHost(image, options), "frame " + std::to_string(seed));
    }
}

// Hosts load a plug-in once and use it from many places: instances in any
// number, each on its own thread, created and destroyed in any order, with
// f0r_init and f0r_deinit called whenever.
TEST_F(PluginCalls, ServeManyInstancesInAnyOrderOnManyThreads)
{
    plugin.deinit();  // before any init
    EXPECT_EQ(plugin.init(), 1);
    EXPECT_EQ(plugin.init(), 1);

    const Image image = Pattern(29, 13);
    const int kInstances = 24;
    std::vector<f0r_instance_t> instances;
    for (int i = 0; i < kInstances; ++i) {
        instances.push_back(plugin.construct(29, 13));
        ASSERT_NE(instances.back(), nullptr);
        plugin.Set(instances.back(), 2, i / 64.0);  // exact steps of 7.8125 pixels
        // At i = 12 thirteen instances exist and eleven are still to come, so deinit may neither
        // disturb live instances nor prevent new ones.
        if (i == kInstances / 2) plugin.deinit();
    }

    // The references are finished before the threads start, and expected[i] belongs to
    // instances[i].
    std::vector<Image> expected;
    for (int i = 0; i < kInstances; ++i) {
        cli::RenderOptions options;
        options.distance = 7.8125 * i;
        expected.push_back(RenderInOtherHost(image, options));
    }

    // Four host threads, each updating every fourth instance three times.
    const std::vector<std::uint32_t> in = ToWords(image);
    // One buffer for each instance, all sized beforehand, so the threads share only the input,
    // which they just read.
    std::vector<std::vector<std::uint32_t>> outs(kInstances, std::vector<std::uint32_t>(in.size()));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value because the loop changes it while threads run; the rest is
        // captured by reference and outlives them, thanks to the joins below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                // Thread 1 takes instances 1, 5, 9 up to 21, six in all. No instance is updated by
                // two threads at once, though different instances are.
                for (int i = t; i < kInstances; i += 4) plugin.update(instances[i], round, in.data(), outs[i].data());
            }
        });
    }
    // The outputs may be read, and the instances destroyed, only once every thread has finished.
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < kInstances; ++i) {
        ExpectSamePixels(FromWords(outs[i], 29, 13), expected[i], "instance " + std::to_string(i));
    }

    // This must follow the comparisons, since shuffling breaks the pairing of instances with
    // `outs` and `expected`. The instances then go in an order unrelated to their creation.
    std::shuffle(instances.begin(), instances.end(), std::mt19937(7));
    for (f0r_instance_t instance : instances) plugin.destruct(instance);
    plugin.deinit();
    // By now deinit has been called four times against two calls of init, so the calls need not
    // balance.
    plugin.deinit();
    plugin.destruct(nullptr);

    // Still usable afterwards, without a new init.
    ExpectSamePixels(plugin.Render(image), RenderInOtherHost(image, {}), "after deinit");
}

TEST_F(PluginCalls, ConstructForEmptyFramesAndRenderNothing)
{
    // A frame is empty when either side is 0, even if the other is 5, and construct must still
    // return an instance.
    for (const auto& [width, height] : {std::pair{0u, 0u}, std::pair{0u, 5u}, std::pair{5u, 0u}}) {
        const std::unique_ptr<void, decltype(plugin.destruct)> instance(plugin.construct(width, height),
                                                                       plugin.destruct);
        ASSERT_NE(instance, nullptr);
        // The single word stands in for both frames. Drawing would change it, and so would
        // clearing to transparent black, because it is not zero.
        std::uint32_t guard = 0x12345678u;
        plugin.update(instance.get(), 0.0, &guard, &guard);
        EXPECT_EQ(guard, 0x12345678u);
    }
}

}  // namespace
}  // namespace velbrin::frei0r::test

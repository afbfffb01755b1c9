// Fuzzes the command-line renderer's inputs: the render options as a user
// types them (through CLI11 and every check down to the raw host values and
// the output request), and image files of any bytes as PNG, OpenEXR or TIFF.
// A file that loads is rendered through the module and read back, which
// exercises the conversions between file samples and the host's worlds.
//
// Rejections are expected (a usage error, an unreadable file); anything else
// escaping, a crash or a sanitizer report is a finding.
#include <CLI/CLI.hpp>
#include <OpenImageIO/imageio.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Effect.h"
#include "cli/ImageFile.h"
#include "cli/RawValues.h"
#include "cli/RenderOptions.h"
#include "cli/TextValues.h"
#include "fuzz/WildValues.h"
#include "testhost/Downsample.h"
#include "testhost/Module.h"

namespace {

using namespace velbrin::cli;
using velbrin::LayerSize;

velbrin::cli::Effect& TheEffect() {
    static velbrin::cli::Effect effect(testhost::ModuleBesideExecutable());
    return effect;
}

std::string Token(FuzzedDataProvider& in) {
    static const char* const kTokens[] = {
        "--anchor", "--distance", "--direction", "--scale", "--rotation", "--weights", "--hue", "--blend",
        "--tiling", "--downsample", "--region", "--render", "--depth", "--bits", "--threads", "--",
        "in.png", "out.exr", "nan", "inf", "-inf", "+1e309", "-0", "4.9e-324", "1e308", "2147483647",
        "-2147483648", "2147483648", "0x10", "1/0", "0/0", "-1/2", "3/2", "1/2147483647", ",", ",,", "1,2",
        "1,2,3", "1,2,3,4", "0,0,0,0", "-5,-5,10,10", "2147483647,0,-2147483648,5", "add", "negative-add",
        "off", "repeat", "mirror", "slide", "smart", "legacy", "8", "16", "32", "0", "-1", "",
    };
    return in.ConsumeBool() ? std::string(in.PickValueInArray(kTokens)) : in.ConsumeRandomLengthString(24);
}

// The module's declared ranges, as the renderer learns them from parameter setup.
const ParameterRanges& Ranges() { return TheEffect().Ranges(); }

void FuzzCommandLine(FuzzedDataProvider& in) {
    std::vector<std::string> args;
    const int count = in.ConsumeIntegralInRange(0, 14);
    for (int i = 0; i < count; ++i) {
        args.push_back(Token(in));
    }
    const LayerSize full{fuzz::WildInt32(in, 1, 4000), fuzz::WildInt32(in, 1, 4000)};

    CLI::App command;
    RenderOptions options;
    AddRenderOptions(command, options);
    try {
        std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
        command.parse(reversed);
        CheckRenderOptions(options);
        if (full.width < 1 || full.height < 1) {
            return;  // no image file has such a size
        }
        (void)ToRawParameters(options, full, Ranges());
        const PF_RationalScale ratio{options.downsample.num, static_cast<A_u_long>(options.downsample.den)};
        const LayerSize render{testhost::DownsampledSize(full.width, ratio),
                               testhost::DownsampledSize(full.height, ratio)};
        (void)OutputRequest(options, render);
    } catch (const CLI::ParseError&) {
    } catch (const UsageError&) {
    }
}

constexpr OIIO::imagesize_t kLargestClaimBytes = 64u << 20;

// The image libraries size some buffers by what a file claims before reading
// it: OpenEXR 3.1 a string attribute, libpng an ancillary chunk. A few bytes can
// make them fill gigabytes, which costs minutes under ASan and is those
// libraries' weakness, not ours to find. Inputs that claim far more than the
// bytes that follow are left out; merely truncated ones are kept.
constexpr std::uint32_t kClaimSlack = 1u << 20;

std::uint32_t LittleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// OpenEXR: headers of attributes (name, type, int32 size, value), each header
// ended by an empty name; a multi-part file ends its headers with an empty one.
bool ExrClaimsFit(std::string_view bytes) {
    constexpr std::uint32_t kMultipart = 0x1000;
    const bool multipart = (LittleEndian32(bytes, 4) & kMultipart) != 0;
    std::size_t at = 8;
    bool headerEmpty = true;
    while (at < bytes.size()) {
        const std::size_t nameEnd = bytes.find('\0', at);
        if (nameEnd == std::string_view::npos) {
            return true;  // truncated: the reader stops on its own
        }
        if (nameEnd == at) {
            if (!multipart || headerEmpty) {
                return true;
            }
            headerEmpty = true;
            ++at;
            continue;
        }
        const std::size_t typeEnd = bytes.find('\0', nameEnd + 1);
        if (typeEnd == std::string_view::npos || typeEnd + 5 > bytes.size()) {
            return true;
        }
        const std::uint32_t size = LittleEndian32(bytes, typeEnd + 1);
        at = typeEnd + 5;
        if (size > bytes.size() - at + kClaimSlack) {
            return false;
        }
        at += size;
        headerEmpty = false;
    }
    return true;
}

// PNG: after the signature, chunks of a big-endian length, a type, the data
// and a CRC.
bool PngClaimsFit(std::string_view bytes) {
    std::size_t at = 8;
    while (at + 8 <= bytes.size()) {
        const std::uint32_t length = BigEndian32(bytes, at);
        at += 8;
        if (length > bytes.size() - at + kClaimSlack) {
            return false;
        }
        at += std::size_t{length} + 4;
    }
    return true;
}

bool ClaimsFit(std::string_view bytes) {
    constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
    if (bytes.size() >= 8 && LittleEndian32(bytes, 0) == 20000630) {
        return ExrClaimsFit(bytes);
    }
    if (bytes.substr(0, 8) == kPngSignature) {
        return PngClaimsFit(bytes);
    }
    return true;
}

// Where the input files are written: in memory where the system has it, and
// removed when the fuzzer exits.
struct ScratchDirectory {
    ScratchDirectory() {
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
        path = base / ("velbrin-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

void FuzzImageFile(FuzzedDataProvider& in) {
    static const char* const kExtensions[] = {".png", ".exr", ".tif"};
    static const ScratchDirectory scratch;
    const std::filesystem::path file = scratch.path / (std::string("input") + in.PickValueInArray(kExtensions));
    const int depth = in.PickValueInArray({8, 16, 32});
    const std::string bytes = in.ConsumeRemainingBytesAsString();
    if (!ClaimsFit(bytes)) {
        return;
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    // A header may claim any size, and the reader allocates what it claims
    // before finding the data missing. Outside a sanitizer that ends in a
    // refusal (std::bad_alloc); under ASan any allocation beyond memory is a
    // report. So claims beyond what a test machine holds are left out here.
    if (const auto header = OIIO::ImageInput::open(file.string())) {
        if (header->spec().image_bytes() > kLargestClaimBytes) {
            return;
        }
    }
    FileImage image;
    try {
        image = ReadImageFile(file);
    } catch (const std::runtime_error&) {
        return;  // an unreadable file is refused with a message
    }
    // Small images go on through the module and back into file samples.
    if (static_cast<std::int64_t>(WidthOf(image)) * HeightOf(image) > 64 * 64) {
        return;
    }
    FrameRequest frame;
    frame.depth = depth;
    frame.params.scale = 100.0;
    frame.params.weightRed = 100.0;
    frame.params.distance = 3.0;
    frame.params.blendMethod = 1;
    frame.params.tiling = 3;
    const testhost::World output = TheEffect().Render(image, frame);
    (void)FromWorld(output, SampleTypeOf(image));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    if (in.ConsumeBool()) {
        FuzzCommandLine(in);
    } else {
        FuzzImageFile(in);
    }
    return 0;
}

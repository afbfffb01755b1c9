#include "cli/ImageFile.h"

#include <OpenImageIO/imageio.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace velbrin::cli {
namespace {

using OIIO::ImageInput;
using OIIO::ImageOutput;
using OIIO::ImageSpec;
using OIIO::TypeDesc;

std::string Quoted(const std::filesystem::path& path)
{
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "'" + string.
    std::string text(1, '\'');
    text.append(path.string()).push_back('\'');
    return text;
}

// "Permission denied" as the middle of a sentence.
std::string LowerFirst(std::string text)
{
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// OpenImageIO names the file it opened, the temporary one; a user knows only the target.
std::string NamingTarget(std::string message, const std::filesystem::path& temporary,
                         const std::filesystem::path& target)
{
    for (const std::string& name : {temporary.string(), temporary.filename().string()}) {
        for (std::size_t at = message.find(name); at != std::string::npos; at = message.find(name, at)) {
            message.replace(at, name.size(), target.string());
            at += target.string().size();
        }
    }
    return message;
}

// OpenImageIO's messages may span lines; a user gets one.
std::string FirstLine(std::string message)
{
    message = message.substr(0, message.find('\n'));
    return message.empty() ? "unknown error" : message;
}

// Some format libraries under OpenImageIO (libpng among them) print their own
// complaints on stderr besides reporting them to OpenImageIO, which would give
// a user two error lines for one fault. Image file calls run with stderr on
// /dev/null; nothing else writes to it meanwhile (files are read before and
// written after a render) and OpenImageIO's own report makes the message.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~QuietStderr()
    {
        if (saved_ >= 0) {
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Output: only OpenEXR is written associated (it knows no other way).
bool AlphaIsAssociated(const std::string& formatName) { return formatName == "openexr"; }

// Input: OpenEXR always; TIFF when the file says so. Asked to keep unassociated
// alpha, OpenImageIO marks the files it kept that way, and a TIFF it does not
// mark stores associated alpha.
bool InputAlphaIsAssociated(const ImageInput& input, const ImageSpec& spec)
{
    const std::string format = input.format_name();
    return AlphaIsAssociated(format) ||
           (format == "tiff" && spec.alpha_channel >= 0 && spec.get_int_attribute("oiio:UnassociatedAlpha", 0) == 0);
}

// The alpha channel's index, or -1 for none. A reader may declare one past the
// last channel (OpenImageIO 2.4's GIF reader says 4 of R, G, B, A): then the
// channel named alpha is it.
int AlphaChannelOf(const ImageSpec& spec)
{
    if (spec.alpha_channel >= 0 && spec.alpha_channel < spec.nchannels) {
        return spec.alpha_channel;
    }
    for (int c = 0; c < spec.nchannels; ++c) {
        if (spec.channel_name(c) == "A" || spec.channel_name(c) == "Alpha") {
            return c;
        }
    }
    return -1;
}

// Why a file cannot be opened for reading at all, or nothing when it can.
std::optional<std::string> UnreadableReason(const std::filesystem::path& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return "no such file";
    }
    if (std::filesystem::is_directory(status)) {
        return "it is a directory";
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::strerror(errno);
    }
    ::close(fd);
    return std::nullopt;
}

// Colour c of alpha a > 0 taken out of association: as a double for float
// files; integer files round to nearest, at most full scale.
template <class Sample>
Sample Unpremultiplied(Sample c, Sample a)
{
    const double straight = static_cast<double>(c) / a;
    if constexpr (std::is_floating_point_v<Sample>) {
        return static_cast<Sample>(straight);
    } else {
        constexpr double kFull = FileFullScale<Sample>();
        return static_cast<Sample>(std::floor(std::min(straight, 1.0) * kFull + 0.5));
    }
}

// Copies the file's channels into straight RGBA.
template <class Sample>
Raster<Sample> ToRgba(const Sample* samples, const ImageSpec& spec, bool associated)
{
    const int channels = spec.nchannels;
    const int alpha = spec.alpha_channel;
    std::vector<int> colour;
    for (int c = 0; c < channels; ++c) {
        if (c != alpha) {
            colour.push_back(c);
        }
    }
    // Grey (one colour channel, possibly with extra ones) spreads to R = G = B.
    const int red = colour[0];
    const int green = colour.size() >= 3 ? colour[1] : colour[0];
    const int blue = colour.size() >= 3 ? colour[2] : colour[0];

    auto raster = Raster<Sample>::Make(spec.width, spec.height);
    const Sample* in = samples;
    for (std::int32_t y = 0; y < spec.height; ++y) {
        for (std::int32_t x = 0; x < spec.width; ++x, in += channels) {
            Sample* out = raster.Pixel(x, y);
            out[0] = in[red];
            out[1] = in[green];
            out[2] = in[blue];
            out[3] = alpha >= 0 ? in[alpha] : FileFullScale<Sample>();
            if (associated && out[3] > 0) {
                for (int c = 0; c < 3; ++c) {
                    out[c] = Unpremultiplied(out[c], out[3]);
                }
            }
        }
    }
    return raster;
}

template <class Sample>
FileImage ReadAs(ImageInput& input, const ImageSpec& spec, TypeDesc type, const std::filesystem::path& path)
{
    try {
        // Left uninitialised: a header that claims more than the file holds
        // fails while reading, before its pages are ever touched.
        const auto samples = std::make_unique_for_overwrite<Sample[]>(
            static_cast<std::size_t>(spec.width) * static_cast<std::size_t>(spec.height) *
            static_cast<std::size_t>(spec.nchannels));
        if (!input.read_image(0, 0, 0, spec.nchannels, type, samples.get())) {
            throw std::runtime_error("cannot read " + Quoted(path) + " as an image: " + FirstLine(input.geterror()));
        }
        return ToRgba(samples.get(), spec, InputAlphaIsAssociated(input, spec));
    } catch (const std::bad_alloc&) {
        // A header may claim any size; say which rather than "std::bad_alloc".
        throw std::runtime_error("cannot read " + Quoted(path) + ": its " + std::to_string(spec.width) + "x" +
                                 std::to_string(spec.height) + " image does not fit in memory");
    }
}

TypeDesc BufferType(SampleType type)
{
    switch (type) {
    case SampleType::UInt8:
        return TypeDesc::UINT8;
    case SampleType::UInt16:
        return TypeDesc::UINT16;
    case SampleType::Float:
        break;
    }
    return TypeDesc::FLOAT;
}

std::filesystem::path TemporaryBeside(const std::filesystem::path& target)
{
    static std::atomic<unsigned> counter{0};
    std::string name(1, '.');
    name.append(target.filename().string())
        .append(".velbrin-")
        .append(std::to_string(::getpid()))
        .append("-")
        .append(std::to_string(counter++));
    return target.parent_path() / name;
}

// Flushes the finished temporary file to disk before it takes the target's name.
void SyncFile(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

FileImage ReadFirstImage(const std::filesystem::path& path, bool& moreImages);

}  // namespace

FileImage ReadImageFile(const std::filesystem::path& path)
{
    bool moreImages = false;
    FileImage image = ReadFirstImage(path, moreImages);
    if (moreImages) {
        std::fprintf(stderr, "velbrin: warning: %s holds more than one image (pages or frames); only the first is "
                             "rendered\n",
                     Quoted(path).c_str());
    }
    return image;
}

namespace {

FileImage ReadFirstImage(const std::filesystem::path& path, bool& moreImages)
{
    if (const auto reason = UnreadableReason(path)) {
        throw std::runtime_error("cannot read " + Quoted(path) + ": " + *reason);
    }
    const QuietStderr quiet;
    ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto input = ImageInput::open(path.string(), &config);
    if (!input) {
        throw std::runtime_error("cannot read " + Quoted(path) + " as an image: " + FirstLine(OIIO::geterror()));
    }
    ImageSpec spec = input->spec();
    spec.alpha_channel = AlphaChannelOf(spec);
    moreImages = input->seek_subimage(1, 0);
    if (moreImages) {
        input->seek_subimage(0, 0);
    }
    if (spec.width < 1 || spec.height < 1 || spec.nchannels < 1 ||
        (spec.nchannels == 1 && spec.alpha_channel == 0)) {
        throw std::runtime_error("cannot read " + Quoted(path) + ": the image has no colour pixels");
    }
    if (spec.format == TypeDesc::UINT8) {
        return ReadAs<std::uint8_t>(*input, spec, TypeDesc::UINT8, path);
    }
    if (spec.format == TypeDesc::UINT16) {
        return ReadAs<std::uint16_t>(*input, spec, TypeDesc::UINT16, path);
    }
    // Half, float and every other sample type: OpenImageIO converts to float
    // (integers normalised to full scale 1.0).
    return ReadAs<float>(*input, spec, TypeDesc::FLOAT, path);
}

}  // namespace

struct ImageFileWriter::State {
    std::filesystem::path target;
    std::filesystem::path temporary;
    TypeDesc fileFormat;  // what the format stores
    SampleType sampleType;
    bool associated = false;
    bool written = false;
};

namespace {

ImageSpec OutputSpec(std::int32_t width, std::int32_t height, TypeDesc format, bool associated)
{
    ImageSpec spec(width, height, 4, format);
    spec.alpha_channel = 3;
    if (!associated) {
        spec.attribute("oiio:UnassociatedAlpha", 1);  // store the straight values as they are
    }
    return spec;
}

// The sample type a format gives a request for `format`, found by writing a
// 1x1 image where the output will go (which also proves the place writable).
TypeDesc ProbeFormat(const std::filesystem::path& target, const std::filesystem::path& temporary, TypeDesc format,
                     bool associated)
{
    const QuietStderr quiet;
    auto output = ImageOutput::create(target.string());
    const float pixel[4] = {};
    const bool opened = output->open(temporary.string(), OutputSpec(1, 1, format, associated));
    const TypeDesc stored = output->spec().format;
    // A complete file, so that no writer complains about an empty one.
    const bool written = opened && output->write_image(TypeDesc::FLOAT, pixel) && output->close();
    const std::string reason = written ? std::string() : NamingTarget(FirstLine(output->geterror()), temporary, target);
    output.reset();
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    if (!written) {
        throw std::runtime_error("cannot write " + Quoted(target) + ": " + reason);
    }
    return stored;
}

}  // namespace

ImageFileWriter::ImageFileWriter(std::filesystem::path target, SampleType preferred, std::optional<int> bits)
    : state_(std::make_unique<State>())
{
    state_->target = std::move(target);
    state_->temporary = TemporaryBeside(state_->target);
    auto output = ImageOutput::create(state_->target.string());
    if (!output) {
        throw std::runtime_error("cannot write " + Quoted(state_->target) +
                                 ": no image format known for its extension (" + FirstLine(OIIO::geterror()) + ")");
    }
    if (!output->supports("alpha")) {
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": " + output->format_name() +
                                 " files cannot hold alpha; choose PNG, TIFF or EXR");
    }
    if (std::filesystem::is_directory(state_->target)) {
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": it is a directory");
    }
    const std::filesystem::path directory = state_->temporary.parent_path();
    if (!std::filesystem::is_directory(directory.empty() ? "." : directory)) {
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": no directory " + Quoted(directory));
    }
    // The file is made beside the target under another name, which a user
    // never asked for and must not be shown: say why the folder refuses it.
    if (::access((directory.empty() ? std::filesystem::path(".") : directory).c_str(), W_OK | X_OK) != 0) {
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": " + LowerFirst(std::strerror(errno)));
    }

    state_->associated = AlphaIsAssociated(output->format_name());
    if (bits) {
        preferred = *bits == 16 ? SampleType::UInt16 : SampleType::UInt8;
    }
    TypeDesc stored = ProbeFormat(state_->target, state_->temporary, BufferType(preferred), state_->associated);
    if (preferred == SampleType::Float && !stored.is_floating_point()) {
        // A float image into an integer-only format keeps as much as it can.
        stored = ProbeFormat(state_->target, state_->temporary, TypeDesc::UINT16, state_->associated);
    } else if (stored.is_floating_point() && stored != TypeDesc::FLOAT) {
        // A float-only format (EXR turns integer requests into half) gets the
        // world's floats in full where it can hold them.
        stored = ProbeFormat(state_->target, state_->temporary, TypeDesc::FLOAT, state_->associated);
    }
    if (stored.is_floating_point() && bits) {
        // A float-only format (EXR) cannot meet a request for integer bits.
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": " + output->format_name() +
                                 " files hold float samples, not " + std::to_string(*bits) +
                                 "-bit integers; --bits is for PNG and TIFF");
    }
    if (stored.is_floating_point()) {
        state_->sampleType = SampleType::Float;
    } else if (stored == TypeDesc::UINT8 || stored == TypeDesc::UINT16) {
        state_->sampleType = stored == TypeDesc::UINT8 ? SampleType::UInt8 : SampleType::UInt16;
        if (bits && stored.size() * 8 != static_cast<std::size_t>(*bits)) {
            throw std::runtime_error("cannot write " + Quoted(state_->target) + ": " + output->format_name() +
                                     " files cannot hold " + std::to_string(*bits) + " bits per channel");
        }
    } else {
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": " + output->format_name() +
                                 " files store " + stored.c_str() + " samples, which velbrin does not write");
    }
    state_->fileFormat = stored;
}

ImageFileWriter::~ImageFileWriter()
{
    if (state_ && !state_->written) {
        std::error_code ignored;
        std::filesystem::remove(state_->temporary, ignored);
    }
}

SampleType ImageFileWriter::FileSampleType() const { return state_->sampleType; }

void ImageFileWriter::Write(const FileImage& image)
{
    if (SampleTypeOf(image) != state_->sampleType) {
        throw std::logic_error("image of the wrong sample type for " + Quoted(state_->target));
    }
    const FileImage* stored = &image;
    FileImage premultiplied;
    if (state_->associated) {
        premultiplied = image;
        auto& raster = std::get<Raster<float>>(premultiplied);  // associated formats store floats
        for (std::size_t i = 0; i < raster.rgba.size(); i += 4) {
            for (int c = 0; c < 3; ++c) {
                raster.rgba[i + c] = static_cast<float>(static_cast<double>(raster.rgba[i + c]) * raster.rgba[i + 3]);
            }
        }
        stored = &premultiplied;
    }
    const QuietStderr quiet;
    auto output = ImageOutput::create(state_->target.string());
    const ImageSpec spec = OutputSpec(WidthOf(*stored), HeightOf(*stored), state_->fileFormat, state_->associated);
    const void* data = std::visit([](const auto& raster) -> const void* { return raster.rgba.data(); }, *stored);
    const bool complete = output->open(state_->temporary.string(), spec) &&
                          output->write_image(BufferType(state_->sampleType), data) && output->close();
    if (!complete) {
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": " +
                                 NamingTarget(FirstLine(output->geterror()), state_->temporary, state_->target));
    }
    SyncFile(state_->temporary);
    std::error_code error;
    std::filesystem::rename(state_->temporary, state_->target, error);
    if (error) {
        throw std::runtime_error("cannot write " + Quoted(state_->target) + ": " + error.message());
    }
    state_->written = true;
}

}  // namespace velbrin::cli

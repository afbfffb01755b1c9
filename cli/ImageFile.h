// Image files through OpenImageIO, in both directions, with the alpha
// convention of each format.
//
// Alpha in OpenEXR files is associated (premultiplied): it is divided out on
// reading where alpha > 0 and multiplied in on writing. Every other format is
// written straight and read straight, exactly as stored (OpenImageIO would
// associate PNG alpha on reading unless told not to, so it is told), except a
// TIFF file that declares associated alpha, which is divided out like EXR's. Grey images expand
// to red = green = blue; an image without alpha reads as fully opaque.
// Written files always carry alpha, so formats that cannot (JPEG) are refused
// as output.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "cli/Raster.h"

namespace velbrin::cli {

// Reads the first image of the file; throws std::runtime_error with one line
// naming the file and the reason.
FileImage ReadImageFile(const std::filesystem::path& path);

// Writes one image to `target` without ever leaving a half-written file there:
// the data goes to a temporary file beside the target, which replaces the
// target only once it is complete. The constructor settles the format and
// sample type (so a bad output path fails before any rendering); the
// destructor removes the temporary file unless Write finished.
class ImageFileWriter {
public:
    // `preferred` is the sample type to write when the format allows it; an
    // explicit `bits` request that the format cannot hold is an error.
    ImageFileWriter(std::filesystem::path target, SampleType preferred, std::optional<int> bits);
    ~ImageFileWriter();
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    // The sample type the file will get; Write takes an image of this type.
    SampleType FileSampleType() const;

    void Write(const FileImage& image);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace velbrin::cli

// NumPy arrays to and from the rasters `velbrin render` reads from and writes
// to image files, so that arrays take the very path files take.
//
// Accepted arrays: H x W x 4 (straight RGBA), H x W x 3 (RGB, full alpha) or
// H x W (grey: red = green = blue, full alpha), of uint8, uint16 or float32 in
// the machine's byte order, with any strides. uint8 and uint16 arrays are 8-bit
// and 16-bit file samples (full scale 255 and 65535); float32 arrays are float
// file samples with straight alpha (full scale 1.0).
#pragma once

#include <pybind11/numpy.h>

#include "cli/Raster.h"
#include "effect/UserValues.h"

namespace velbrin::python {

// The size and sample type of an accepted array.
struct ArrayLayer {
    LayerSize size;
    cli::SampleType type;
};

// What RasterFromArray takes `image` for, with the same checks and errors,
// without reading its samples.
ArrayLayer LayerOfArray(const pybind11::handle& image);

// A copy of `image`, so that nothing the caller does to the array afterwards
// reaches a render. Throws pybind11::type_error for anything but an array of
// an accepted dtype, pybind11::value_error for another shape or no pixels.
cli::FileImage RasterFromArray(const pybind11::handle& image);

// An H x W x 4 array of the raster's sample type that takes over its samples.
pybind11::array ArrayFromRaster(cli::FileImage&& image);

}  // namespace velbrin::python

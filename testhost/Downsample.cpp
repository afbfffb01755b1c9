/*
 * Makes smaller worlds out of a larger one by copying whole pixels, so no component value is ever
 * blended or converted. Downsample sizes the result with DownsampledSize and picks source pixels
 * with SourceIndex, while Crop copies a clipped rectangle row by row. Both return a new world and
 * leave the source untouched.
 */
#include "testhost/Downsample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace testhost {

namespace {

std::int32_t Denominator(PF_RationalScale ratio)
{
    // A denominator that turns negative in 32 bits counts as 1 as well, so the result can be
    // divided by.
    const auto den = static_cast<std::int32_t>(ratio.den);
    return den < 1 ? 1 : den;
}

// Full-resolution index that render index i samples: the pixel under the
// render pixel's centre, kept inside the layer.
int SourceIndex(int i, int size, PF_RationalScale ratio)
{
    if (ratio.num <= 0) {
        return 0;  // a collapsed axis shows the first pixel
    }
    // With size 5 at 1/2 the three render pixels land on 1, 3 and 5, and the last is pulled back
    // to 4. The limit is tested on the double, so a value too large for an int is never cast.
    const double at = std::floor((i + 0.5) * Denominator(ratio) / ratio.num);
    return at >= size - 1 ? size - 1 : static_cast<int>(at);
}

}  // namespace

int DownsampledSize(int size, PF_RationalScale ratio)
{
    const double scaled = static_cast<double>(ratio.num) * size / Denominator(ratio) + 0.5;
    // Out-of-range values saturate instead of overflowing the conversion.
    if (!(scaled >= 1.0)) {
        return 1;
    }
    if (scaled >= 2147483647.0) {
        return 2147483647;
    }
    return static_cast<int>(scaled);
}

World Downsample(const World& full, PF_RationalScale x, PF_RationalScale y, int rowPadding)
{
    const int width = DownsampledSize(full.Width(), x);
    const int height = DownsampledSize(full.Height(), y);
    World render(width, height, full.PixelDepth(), rowPadding);
    // The render size is at least 1 by 1 even for an empty layer, but there is no pixel to sample:
    // SourceIndex could give -1 here.
    if (full.Width() == 0 || full.Height() == 0) {
        return render;
    }
    const std::size_t pixelBytes = BytesPerPixel(full.PixelDepth());
    std::vector<int> columns(static_cast<std::size_t>(width));
    for (int i = 0; i < width; ++i) {
        columns[static_cast<std::size_t>(i)] = SourceIndex(i, full.Width(), x);
    }
    for (int j = 0; j < height; ++j) {
        const std::uint8_t* from = full.Row(SourceIndex(j, full.Height(), y));
        std::uint8_t* to = render.Row(j);
        for (int i = 0; i < width; ++i) {
            std::memcpy(to + i * pixelBytes, from + columns[static_cast<std::size_t>(i)] * pixelBytes, pixelBytes);
        }
    }
    return render;
}

World Crop(const World& source, const PF_LRect& rect, int rowPadding)
{
    const int left = std::clamp<int>(rect.left, 0, source.Width());
    const int top = std::clamp<int>(rect.top, 0, source.Height());
    // Clamping from left instead of 0 makes an inverted rectangle empty: 6 to 2 in a width of 10
    // becomes 6 to 6.
    const int right = std::clamp<int>(rect.right, left, source.Width());
    const int bottom = std::clamp<int>(rect.bottom, top, source.Height());
    World part(right - left, bottom - top, source.PixelDepth(), rowPadding);
    const std::size_t pixelBytes = BytesPerPixel(source.PixelDepth());
    for (int j = top; j < bottom; ++j) {
        std::memcpy(part.Row(j - top), source.Row(j) + left * pixelBytes, (right - left) * pixelBytes);
    }
    return part;
}

}  // namespace testhost

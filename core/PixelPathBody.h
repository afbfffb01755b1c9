// The pixel path, compiled once per instruction set: Compositor.cpp includes
// this file inside each set's namespace, where `FootprintSample` is that
// set's footprint sampler and `CompositeSideBySide` its path for the copies
// side by side (or none). Everything else it uses is shared, and no header
// may be included here.

// Samples the copies that sample for themselves; the others reuse a sample.
template <class SampleCopy>
[[gnu::always_inline]] inline CopySamples SampleCopies(const Sharing& sharing, const SampleCopy& sample) {
    // Copied member by member: GCC moves a whole vector record through the
    // stack, but keeps its members in registers.
    const auto reuse = [](SampleSums& to, const SampleSums& from) {
        to.ar = from.ar;
        to.gb = from.gb;
    };
    CopySamples samples;
    samples.red = sample(0);
    if (sharing.ownGreen) {
        samples.green = sample(1);
    } else {
        reuse(samples.green, samples.red);
    }
    if (sharing.ownBlue) {
        samples.blue = sample(2);
    } else {
        reuse(samples.blue, sharing.blueSharesRed ? samples.red : samples.green);
    }
    return samples;
}

// The copies' samplers are named functors rather than lambdas: GCC outlined
// the lambdas, always_inline or not.

// Samples a copy whose footprint is interior (see kernel::IsInterior).
template <class Pixel>
struct InteriorSampler {
    const RenderContext& context;
    const kernel::Interior& interior;
    const CopyCorners& corners;
    [[gnu::always_inline]] SampleSums operator()(int copy) const {
        const kernel::Footprint footprint = kernel::InteriorFootprint<Pixel>(interior, corners.of[copy]);
        PrefetchAhead(context, interior, sizeof(Pixel), copy, footprint.topLeft);
        return FootprintSample<Pixel>(footprint);
    }
};

// Samples a copy wherever its footprint lies.
template <class Pixel>
struct FoldingSampler {
    const RenderContext& context;
    const kernel::Interior interior;
    const CopyCorners corners;
    [[gnu::always_inline]] SampleSums operator()(int copy) const {
        kernel::Footprint footprint;
        SampleSums sums;
        if (!kernel::FootprintAt<Pixel>(context, interior, corners.of[copy], footprint, sums)) return sums;
        PrefetchAhead(context, interior, sizeof(Pixel), copy, footprint.topLeft);
        return FootprintSample<Pixel>(footprint);
    }
};

// The pixel where a copy's footprint may leave the layer or the buffer: each
// copy folds by the tiling where it must. Kept out of line, and given only
// what fits in registers, so that the interior path, which is nearly every
// pixel, keeps its values there.
template <class Pixel>
[[gnu::noinline]] void CompositeNearEdges(const RenderContext& context, __m128d red, __m128d green, __m128d blue,
                                          Pixel& outputPixel) {
    const FoldingSampler<Pixel> sample{context, kernel::InteriorOf(context), {{red, green, blue}}};
    Composite(context, SampleCopies(SharingOf(context), sample), outputPixel);
}

// CompositePixel on this path, without the unused input pixel.
template <class Pixel>
[[gnu::noinline]] std::int32_t CompositePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel* outputPixel) {
    if (refcon == nullptr) return 0;
    const RenderContext& context = *static_cast<const RenderContext*>(refcon);

    // Pixel centre in layer coordinates. The sums are formed in 64 bits: the
    // same as 32-bit sums wherever those do not overflow, and sound where they would.
    const double gx = static_cast<double>(std::int64_t{x} + context.outputOriginX) + 0.5;
    const double gy = static_cast<double>(std::int64_t{y} + context.outputOriginY) + 0.5;

    if (CompositeSideBySide(context, gx, gy, *outputPixel)) return 0;

    const kernel::Interior interior = kernel::InteriorOf(context);
    const Sharing sharing = SharingOf(context);
    const CopyCorners corners = CornersOf(context, sharing, gx, gy);
    if (!kernel::IsInterior(interior, corners.of[0]) || !kernel::IsInterior(interior, corners.of[1]) ||
        !kernel::IsInterior(interior, corners.of[2])) {
        CompositeNearEdges(context, corners.of[0], corners.of[1], corners.of[2], *outputPixel);
        return 0;
    }
    Composite(context, SampleCopies(sharing, InteriorSampler<Pixel>{context, interior, corners}), *outputPixel);
    return 0;
}

// The pixel loop of both render paths: the depth is chosen once, from the
// pixel format the host reports for the output, and the host's iterate suite of
// that depth calls the core's compositor for every output pixel.
#include "host/RenderDriver.h"

#include "core/Compositor.h"
#include "host/SuiteCache.h"

namespace {

// The compositor in the exact shape of the host's pixel function. The host's
// pixel records and the core's have the same layout; the core never reads the
// input pixel.
template <class HostPixel, class CorePixel>
PF_Err CompositeHostPixel(void* refcon, A_long x, A_long y, HostPixel* in, HostPixel* out)
{
    static_assert(sizeof(HostPixel) == sizeof(CorePixel) && alignof(HostPixel) == alignof(CorePixel));
    return velbrin::CompositePixel<CorePixel>(refcon, x, y, reinterpret_cast<CorePixel*>(in),
                                              reinterpret_cast<CorePixel*>(out));
}

// The output's pixel format, or PF_PixelFormat_ARGB32 when the host offers no
// world suite. The world suite is fetched and released around the one query;
// neither result code changes anything (a failed query leaves the format alone).
PF_PixelFormat OutputPixelFormat(const SPBasicSuite* basic, PF_EffectWorld* output)
{
    PF_PixelFormat format = PF_PixelFormat_ARGB32;
    const void* suite = nullptr;
    basic->AcquireSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &suite);
    if (suite != nullptr) {
        static_cast<const PF_WorldSuite2*>(suite)->PF_GetPixelFormat(output, &format);
        basic->ReleaseSuite(kPFWorldSuite, kPFWorldSuiteVersion2);
    }
    return format;
}

// One pass over the whole output; the output is also the (unread) source.
template <class Suite, class HostPixel, class CorePixel>
PF_Err Iterate(SuiteCache& suites, const char* name, A_long version, PF_InData* in_data,
               const velbrin::RenderContext& context, PF_EffectWorld* output)
{
    const Suite* suite = suites.Get<Suite>(name, version);
    return suite->iterate(in_data, 0, output->height, output, nullptr, const_cast<velbrin::RenderContext*>(&context),
                          CompositeHostPixel<HostPixel, CorePixel>, output);
}

}  // namespace

PF_Err RenderWithContext(PF_InData* in_data, const velbrin::RenderContext& context, PF_EffectWorld* output)
{
    SuiteCache suites(in_data->pica_basicP);
    switch (OutputPixelFormat(in_data->pica_basicP, output)) {
    case PF_PixelFormat_ARGB128:
        return Iterate<PF_IterateFloatSuite1, PF_PixelFloat, velbrin::PixelFloat>(
            suites, kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, in_data, context, output);
    case PF_PixelFormat_ARGB64:
        return Iterate<PF_Iterate16Suite2, PF_Pixel16, velbrin::Pixel16>(suites, kPFIterate16Suite,
                                                                          kPFIterate16SuiteVersion2, in_data, context,
                                                                          output);
    default:
        return Iterate<PF_Iterate8Suite2, PF_Pixel, velbrin::Pixel8>(suites, kPFIterate8Suite,
                                                                      kPFIterate8SuiteVersion2, in_data, context,
                                                                      output);
    }
}

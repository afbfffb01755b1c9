#include "cli/RenderCommand.h"

#include "cli/Effect.h"
#include "cli/ImageFile.h"
#include "cli/Progress.h"
#include "cli/RawValues.h"
#include "testhost/Downsample.h"

namespace velbrin::cli {

void RunRender(const RenderOptions& options, const std::filesystem::path& modulePath)
{
    CheckRenderOptions(options);
    Effect effect(ModulePathOr(modulePath));
    RunRender(options, effect);
}

void RunRender(const RenderOptions& options, Effect& effect)
{
    CheckRenderOptions(options);
    const FileImage input = ReadImageFile(options.input);

    const LayerSize full{WidthOf(input), HeightOf(input)};
    const PF_RationalScale ratio{options.downsample.num, static_cast<A_u_long>(options.downsample.den)};
    const LayerSize render{testhost::DownsampledSize(full.width, ratio), testhost::DownsampledSize(full.height, ratio)};

    FrameRequest frame;
    frame.params = ToRawParameters(options, full, effect.Ranges());
    frame.downsample = options.downsample;
    frame.protocol = options.protocol;
    if (options.protocol == testhost::Protocol::Smart) {
        frame.request = OutputRequest(options, render);
    }
    frame.depth = options.depth.value_or(DepthFor(SampleTypeOf(input)));

    // Settles the output format before the render, so a bad output path costs no render.
    ImageFileWriter writer(options.output, SampleTypeOf(input), options.bits);

    effect.Host().SetThreads(options.threads);
    testhost::World output;
    {
        ProgressBar progress(stderr, ProgressBar::StderrIsTerminal());
        effect.Host().SetProgress([&progress](int done, int total) { progress.Update(done, total); });
        output = effect.Render(input, frame);
        effect.Host().SetProgress(nullptr);
    }
    writer.Write(FromWorld(output, writer.FileSampleType()));
}

}  // namespace velbrin::cli

/*
 * Carries one image from input file to output file: the image's size and sample type, together
 * with the module's ranges, shape the frame request, and the rendered world is converted to the
 * writer's sample type.
 */
#include "cli/RenderCommand.h"

#include "cli/Effect.h"
#include "cli/ImageFile.h"
#include "cli/Progress.h"
#include "cli/RawValues.h"

namespace velbrin::cli {

void RunRender(const RenderOptions& options, const std::filesystem::path& modulePath)
{
    // Repeated in the overload below, but needed here so that conflicting options fail before the
    // Effect is constructed.
    CheckRenderOptions(options);
    Effect effect(ModulePathOr(modulePath));
    RunRender(options, effect);
}

void RunRender(const RenderOptions& options, Effect& effect)
{
    CheckRenderOptions(options);
    const FileImage input = ReadImageFile(options.input);

    const FrameRequest frame = FrameFor(options, {WidthOf(input), HeightOf(input)}, DepthFor(SampleTypeOf(input)),
                                        effect.Ranges());

    // Settles the output format before the render, so a bad output path costs no render.
    ImageFileWriter writer(options.output, SampleTypeOf(input), options.bits);

    effect.Host().SetThreads(options.threads);
    // Declared outside the block so that it outlives the bar, whose destructor ends the terminal
    // line before writing starts.
    testhost::World output;
    {
        ProgressBar progress(stderr, ProgressBar::StderrIsTerminal());
        // The lambda refers to the local `progress`, so the host must not call it after this
        // block.
        effect.Host().SetProgress([&progress](int done, int total) { progress.Update(done, total); });
        output = effect.Render(input, frame);
        effect.Host().SetProgress(nullptr);
    }
    writer.Write(FromWorld(output, writer.FileSampleType()));
}

}  // namespace velbrin::cli

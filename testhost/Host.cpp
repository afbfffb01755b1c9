/*
 * Sends commands to the module, each through a Call of its own that holds in_data, the out_data
 * pointer and what the callbacks look up. A smart render is two such calls joined by one
 * SmartSession: the layer checkouts and result rectangle of the pre-render decide what the render
 * command can borrow. A legacy render is a single call without a session. Defaults has something
 * to copy only after ParamsSetup. The log, the imbalances and the added parameters sit in the
 * shared State and are handed out as copies made under its mutex.
 */
#include "testhost/Host.h"

#include "testhost/Downsample.h"
#include "testhost/HostState.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testhost {

std::string CommandResult::Message() const
{
    const char* text = outData.return_msg;
    // The length is bounded by the field, since a module may fill return_msg without leaving a
    // terminating zero.
    return std::string(text, strnlen(text, sizeof outData.return_msg));
}

Host::Host(const Module& module) : state_(std::make_unique<State>(module)) {}

Host::~Host() = default;

CommandResult Host::Send(PF_Cmd command, const PF_OutData& outInit)
{
    CommandResult result;
    result.outData = outInit;
    Call call(*state_, command);
    // The call writes through this pointer, so result is declared before it and outlives it.
    call.outData = &result.outData;
    result.error = call.Run(nullptr, nullptr, nullptr);
    return result;
}

CommandResult Host::About() { return Send(PF_Cmd_ABOUT); }

CommandResult Host::GlobalSetup() { return Send(PF_Cmd_GLOBAL_SETUP); }

CommandResult Host::ParamsSetup()
{
    {
        // The lock ends before Send, because the add_param callback takes the same mutex while the
        // command runs.
        std::lock_guard lock(state_->mutex);
        state_->addedParams.clear();
    }
    return Send(PF_Cmd_PARAMS_SETUP);
}

std::vector<PF_ParamDef> Host::AddedParams() const
{
    std::lock_guard lock(state_->mutex);
    return state_->addedParams;
}

Parameters Host::Defaults() const
{
    Parameters params;
    std::lock_guard lock(state_->mutex);
    // Slot 0 is left for the layer, so at most 15 records fit: with 20 added the first 15 are
    // used, with 3 added slots 4 to 15 stay zero.
    const int count = std::min<int>(Parameters::kCount - 1, static_cast<int>(state_->addedParams.size()));
    for (int i = 0; i < count; ++i) {
        params[i + 1] = state_->addedParams[static_cast<std::size_t>(i)];
    }
    return params;
}

namespace {

// The layer at render resolution: the caller's, or one the host samples down.
struct RenderLayer {
    // A given render layer wins even when a full-resolution layer is set too; the downsample
    // factors then reach the module but sample nothing here.
    explicit RenderLayer(const Frame& frame)
    {
        if (frame.renderLayer) {
            layer = frame.renderLayer;
        } else if (frame.layer) {
            sampled = Downsample(*frame.layer, frame.downsampleX, frame.downsampleY, frame.rowPadding);
            layer = &sampled;
        } else {
            throw std::invalid_argument("a frame needs a layer or a render-resolution layer");
        }
    }

    World sampled;
    // May point at the sampled member of this same object, so a copied or moved RenderLayer would
    // still point into the old one. Build it in place.
    const World* layer = nullptr;
};

// Keeps the addresses of the frame, the layer and the session, so all of them must outlive the
// call. Without a session the layer and output checkouts are refused.
void DescribeFrame(Call& call, const Frame& frame, const World& renderLayer, SmartSession* session = nullptr)
{
    // in_data carries the full-resolution size next to the downsample factors; when only a render
    // layer is given, its size stands in.
    const World& full = frame.layer ? *frame.layer : renderLayer;
    PF_InData& in = call.inData;
    in.current_time = frame.currentTime;
    in.time_step = frame.timeStep;
    in.local_time_step = frame.timeStep;
    in.time_scale = static_cast<A_u_long>(frame.timeScale);
    in.width = full.Width();
    in.height = full.Height();
    in.extent_hint = {0, 0, full.Width(), full.Height()};
    in.downsample_x = frame.downsampleX;
    in.downsample_y = frame.downsampleY;
    in.num_params = Parameters::kCount;
    call.frame = &frame;
    call.renderLayer = &renderLayer;
    call.session = session;
}

A_short BitDepth(const World& world) { return static_cast<A_short>(world.PixelDepth()); }

}  // namespace

RenderResult Host::RenderSmart(const Frame& frame)
{
    const RenderLayer source(frame);
    const World& layer = *source.layer;
    RenderResult result;
    // Lives across both commands: checkout_layer_pixels finds only the ids that checkout_layer
    // stored here.
    SmartSession session;

    PF_RenderRequest request{};
    request.rect = frame.request.value_or(PF_LRect{0, 0, layer.Width(), layer.Height()});
    request.field = frame.field;
    request.channel_mask = frame.channelMask;
    request.preserve_rgb_of_zero_alpha = frame.preserveRgbOfZeroAlpha;

    PF_PreRenderInput preInput{};
    preInput.output_request = request;
    preInput.bitdepth = BitDepth(layer);
    PF_PreRenderOutput preOutput{};
    PF_PreRenderCallbacks preCallbacks = MakePreRenderCallbacks();
    PF_PreRenderExtra preExtra{&preInput, &preOutput, &preCallbacks};
    {
        Call call(*state_, PF_Cmd_SMART_PRE_RENDER);
        DescribeFrame(call, frame, layer, &session);
        result.preRenderError = call.Run(nullptr, nullptr, &preExtra);
    }
    result.error = result.preRenderError;
    result.resultRect = preOutput.result_rect;
    result.maxResultRect = preOutput.max_result_rect;
    result.solid = preOutput.solid != 0;
    result.preRenderData = preOutput.pre_render_data != nullptr;
    // Must be set before the render command, as checkout_output sizes the output world from it.
    session.resultRect = preOutput.result_rect;

    if (result.preRenderError == PF_Err_NONE) {
        PF_SmartRenderInput input{};
        input.output_request = request;
        input.bitdepth = BitDepth(layer);
        input.pre_render_data = preOutput.pre_render_data;
        PF_SmartRenderCallbacks callbacks = MakeSmartRenderCallbacks();
        PF_SmartRenderExtra extra{&input, &callbacks};
        Call call(*state_, PF_Cmd_SMART_RENDER);
        DescribeFrame(call, frame, layer, &session);
        result.error = call.Run(nullptr, nullptr, &extra);
        result.rendered = true;
        // Stays null when the module never got an output world, and the result then keeps its
        // empty one. The world belongs to the call, so it is moved out before the call ends.
        if (call.output) {
            result.output = std::move(*call.output);
        }
    }

    // The host owns the record from the pre-render on and frees it once.
    if (preOutput.pre_render_data) {
        // Reached after a failed pre-render or render too, so a record handed over along with an
        // error is also deleted.
        if (preOutput.delete_pre_render_data_func) {
            preOutput.delete_pre_render_data_func(preOutput.pre_render_data);
        } else {
            std::lock_guard lock(state_->mutex);
            state_->imbalances.push_back(
                "PF_Cmd_SMART_PRE_RENDER: pre_render_data handed over without a delete function");
        }
    }
    return result;
}

RenderResult Host::RenderLegacy(const Frame& frame)
{
    const RenderLayer source(frame);
    const World& layer = *source.layer;
    RenderResult result;
    result.output = World(layer.Width(), layer.Height(), layer.PixelDepth(), frame.rowPadding, frame.outputFill,
                          WorkerCount(state_->threads, layer.Height()));
    result.resultRect = result.maxResultRect = {0, 0, layer.Width(), layer.Height()};

    // Slot 0 has to be filled with the layer and the frame is const, so the module works on a
    // copy.
    Parameters params = frame.params;
    params[0] = PF_ParamDef{};
    params[0].param_type = PF_Param_LAYER;
    // Copies the world's description but not its pixels; source must stay alive until the command
    // returns.
    params[0].u.ld = layer.Def();
    PF_ParamDef* slots[Parameters::kCount];
    for (int i = 0; i < Parameters::kCount; ++i) {
        slots[i] = &params[i];
    }

    Call call(*state_, PF_Cmd_RENDER);
    DescribeFrame(call, frame, layer);
    // Registered under the very addresses the module receives: the copy inside slot 0, not
    // layer.Def(), and the output passed to Run.
    call.known.emplace_back(&params[0].u.ld, layer.PixelDepth());
    call.known.emplace_back(&result.output.Def(), layer.PixelDepth());
    result.error = call.Run(slots, &result.output.Def(), nullptr);
    // Means the command was sent, so it is set even when error holds a failure.
    result.rendered = true;
    return result;
}

RenderResult Host::Render(const Frame& frame, Protocol protocol)
{
    return protocol == Protocol::Smart ? RenderSmart(frame) : RenderLegacy(frame);
}

// Negative counts become 0, which stands for all cores.
void Host::SetThreads(int threads) { state_->threads = std::max(0, threads); }

int Host::Threads() const { return state_->threads; }

void Host::SetProgress(std::function<void(int done, int total)> progress) { state_->progress = std::move(progress); }

// Adds to the faults already set. No lock is taken, so no command may be running.
void Host::Inject(const Fault& fault) { state_->faults.push_back(fault); }

void Host::ClearFaults() { state_->faults.clear(); }

std::vector<std::string> Host::CheckBalance() const
{
    std::lock_guard lock(state_->mutex);
    return state_->imbalances;
}

std::vector<CallRecord> Host::Log() const
{
    std::lock_guard lock(state_->mutex);
    return state_->log;
}

std::vector<CallRecord> Host::Calls(Callback callback) const
{
    std::vector<CallRecord> calls;
    std::lock_guard lock(state_->mutex);
    std::copy_if(state_->log.begin(), state_->log.end(), std::back_inserter(calls),
                 [callback](const CallRecord& record) { return record.callback == callback; });
    return calls;
}

void Host::ClearLog()
{
    // One lock covers both lists, so no reader sees one cleared without the other. Faults and
    // added parameters stay.
    std::lock_guard lock(state_->mutex);
    state_->log.clear();
    state_->imbalances.clear();
}

}  // namespace testhost

/*
 * Tracks what each command sent to a module borrows and calls. A Call enters its address in a
 * process-wide set when built and leaves it when destroyed, so a callback can check the effect_ref
 * it was given before using it as a Call. Run makes the Call current on its thread, enters the
 * module, and then reports whatever is still listed as lent out. The lists it checks are filled by
 * callbacks while the module runs.
 */
#include "testhost/HostState.h"

#include <algorithm>
#include <set>

namespace testhost {

namespace {

// One pointer per thread, so commands on different threads do not see each other. A thread started
// inside a command begins with null here.
thread_local Call* currentCall = nullptr;

// Every command in flight, on any thread, to tell real effect_refs from foreign ones.
std::mutex liveMutex;
std::set<const Call*> liveCalls;

}  // namespace

std::string CommandName(PF_Cmd command)
{
    switch (command) {
    case PF_Cmd_ABOUT: return "PF_Cmd_ABOUT";
    case PF_Cmd_GLOBAL_SETUP: return "PF_Cmd_GLOBAL_SETUP";
    case PF_Cmd_PARAMS_SETUP: return "PF_Cmd_PARAMS_SETUP";
    case PF_Cmd_RENDER: return "PF_Cmd_RENDER";
    case PF_Cmd_SMART_PRE_RENDER: return "PF_Cmd_SMART_PRE_RENDER";
    case PF_Cmd_SMART_RENDER: return "PF_Cmd_SMART_RENDER";
    default: return "command " + std::to_string(command);
    }
}

// faultHits gets one counter per fault and is sized once. Match uses the same index for both
// lists, so the fault list must not grow while a Call exists.
Call::Call(Host::State& state, PF_Cmd cmd) : host(state), command(cmd), faultHits(state.faults.size(), 0)
{
    inData.inter = MakeInteractCallbacks();
    inData.effect_ref = this;
    inData.time_step = 1;
    inData.local_time_step = 1;
    inData.time_scale = 1;
    inData.downsample_x = {1, 1};
    inData.downsample_y = {1, 1};
    inData.pixel_aspect_ratio = {1, 1};
    inData.pica_basicP = BasicSuite();
    std::lock_guard lock(liveMutex);
    liveCalls.insert(this);
}

Call::~Call()
{
    std::lock_guard lock(liveMutex);
    liveCalls.erase(this);
}

// Goes on through the list after a fault is chosen, because later faults must still count this
// call. The earliest eligible fault wins. With nthCall 2, the first matching call raises the
// counter to 1 and passes, the second is hit, and the third passes again; nthCall 0 hits each
// matching call.
const Fault* Call::Match(Callback callback, A_long paramIndex, const char* suite)
{
    const Fault* chosen = nullptr;
    for (std::size_t i = 0; i < host.faults.size(); ++i) {
        const Fault& fault = host.faults[i];
        if (fault.callback != callback || (fault.paramIndex >= 0 && fault.paramIndex != paramIndex) ||
            (!fault.suite.empty() && (!suite || fault.suite != suite))) {
            continue;
        }
        ++faultHits[i];
        if (!chosen && (fault.nthCall == 0 || fault.nthCall == faultHits[i])) {
            chosen = &fault;
        }
    }
    return chosen;
}

void Call::Record(CallRecord record)
{
    record.command = command;
    std::lock_guard lock(host.mutex);
    host.log.push_back(std::move(record));
}

void Call::Imbalance(const std::string& what)
{
    std::lock_guard lock(host.mutex);
    host.imbalances.push_back(CommandName(command) + ": " + what);
}

PF_Err Call::Run(PF_ParamDef* params[], PF_LayerDef* outputWorld, void* extra)
{
    if (const Fault* fault = Match(Callback::BasicSuite); fault && fault->nothing) {
        inData.pica_basicP = nullptr;
    }
    // Saved and put back so that a command run from inside another on the same thread leaves the
    // outer one current.
    Call* const outer = currentCall;
    currentCall = this;
    const PF_Err result = host.module.EffectMain()(command, &inData, outData, params, outputWorld, extra);
    currentCall = outer;

    for (const auto& [record, index] : paramsOut) {
        Imbalance("parameter " + std::to_string(index) + " checked out but not checked in");
    }
    for (const auto& [id, world] : layerPixelsOut) {
        Imbalance("layer pixels of checkout id " + std::to_string(id) + " checked out but not checked in");
    }
    for (const auto& [name, version] : suitesHeld) {
        Imbalance("suite \"" + name + "\" version " + std::to_string(version) + " acquired but not released");
    }
    // Emptied after reporting, so a later Run of the same Call does not report these again.
    paramsOut.clear();
    layerPixelsOut.clear();
    suitesHeld.clear();
    return result;
}

World& Call::Keep(World world)
{
    // worlds is a list because known and the module hold addresses into it, and adding to a list
    // moves no element.
    worlds.push_back(std::move(world));
    World& kept = worlds.back();
    known.emplace_back(&kept.Def(), kept.PixelDepth());
    return kept;
}

PF_EffectWorld& Call::Lend(const World& world)
{
    // Copies the record, not the pixels, so the caller's world must outlive its use by the module.
    PF_EffectWorld& view = views.emplace_back(world.Def());
    known.emplace_back(&view, world.PixelDepth());
    return view;
}

bool Call::Knows(const PF_EffectWorld* world) const
{
    return std::any_of(known.begin(), known.end(), [world](const auto& entry) { return entry.first == world; });
}

Depth Call::DepthOf(const PF_EffectWorld* world) const
{
    for (const auto& [def, depth] : known) {
        if (def == world) {
            return depth;
        }
    }
    // An unlisted world also answers k8, so ask Knows first where the difference matters.
    return Depth::k8;
}

Call* CurrentCall() { return currentCall; }

Call* CallFromRef(PF_ProgPtr effectRef, Callback callback)
{
    {
        // The pointer is compared as an address and not followed until it is found. The lock ends
        // before Imbalance takes the host's mutex.
        std::lock_guard lock(liveMutex);
        if (liveCalls.count(static_cast<const Call*>(effectRef))) {
            return static_cast<Call*>(effectRef);
        }
    }
    if (Call* call = CurrentCall()) {
        call->Imbalance(std::string(CallbackName(callback)) + " called with a foreign effect_ref");
    }
    return nullptr;
}

}  // namespace testhost

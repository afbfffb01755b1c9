// Internal: the state behind Host and the per-command state the callbacks see.
//
// Every command the host sends gets a Call. Its address is the command's
// effect_ref, so the callbacks find their command from their first argument;
// the suite functions, which get no effect_ref, find it through the calling
// thread (the module calls them on the thread that runs the command).
#pragma once

#include "testhost/Host.h"

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testhost {

struct Host::State {
    explicit State(const Module& m) : module(m) {}

    const Module& module;
    std::vector<Fault> faults;  // read-only while commands run
    std::atomic<int> threads{0};
    std::function<void(int, int)> progress;

    mutable std::mutex mutex;  // guards everything below
    std::vector<CallRecord> log;
    std::vector<std::string> imbalances;
    std::vector<PF_ParamDef> addedParams;

    std::mutex progressMutex;  // one progress report at a time
};

// The threads that work on `rows` rows when `requested` are asked for (0:
// one per processor): the host's iterate threads, which also fill a frame's
// fresh output.
int WorkerCount(int requested, int rows);

// What the two commands of one two-phase render share: the layer checkouts
// made during pre-render, by checkout id.
struct SmartSession {
    std::map<A_long, PF_LRect> checkouts;
    std::set<A_long> refused;  // checkout ids whose checkout_layer the host failed
    PF_LRect resultRect{};  // what the pre-render reported: the output buffer covers it
};

struct Call {
    Call(Host::State& state, PF_Cmd command);
    ~Call();
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    // The fault to act on for this call of `callback`, or null. Counts the
    // call for every fault whose filters it passes.
    const Fault* Match(Callback callback, A_long paramIndex = -1, const char* suite = nullptr);
    void Record(CallRecord record);
    void Imbalance(const std::string& what);
    // Sends the command to the module and then checks that everything lent
    // out during it came back.
    PF_Err Run(PF_ParamDef* params[], PF_LayerDef* output, void* extra);

    // A world lent to the module for this command; kept until the command ends.
    World& Keep(World world);
    // The record of a world the caller owns, lent as it is: the module reads
    // the very pixels, as it does from a real host's buffers.
    PF_EffectWorld& Lend(const World& world);
    Depth DepthOf(const PF_EffectWorld* world) const;
    bool Knows(const PF_EffectWorld* world) const;

    Host::State& host;
    PF_Cmd command;
    PF_InData inData{};
    PF_OutData ownOutData{};
    PF_OutData* outData = &ownOutData;  // the caller's, where it wants to see it

    // Render commands only.
    const Frame* frame = nullptr;
    const World* renderLayer = nullptr;
    SmartSession* session = nullptr;
    World* output = nullptr;  // made by checkout_output

    std::list<World> worlds;                                 // every world lent out
    std::list<PF_EffectWorld> views;                         // records lent over the caller's worlds
    std::vector<std::pair<const PF_EffectWorld*, Depth>> known;  // for PF_GetPixelFormat
    std::map<A_long, const PF_EffectWorld*> layerPixelsOut;  // checkout id -> pixels not checked in
    std::map<PF_ParamDef*, A_long> paramsOut;                // record -> index not checked in
    std::vector<std::pair<std::string, std::int32_t>> suitesHeld;
    std::vector<int> faultHits;
};

// The command running on this thread, or null.
Call* CurrentCall();

// The command whose effect_ref this is; null (and the misuse noted) for a
// foreign one.
Call* CallFromRef(PF_ProgPtr effectRef, Callback callback);

std::string CommandName(PF_Cmd command);

// The host's function tables.
PF_InteractCallbacks MakeInteractCallbacks();
PF_PreRenderCallbacks MakePreRenderCallbacks();
PF_SmartRenderCallbacks MakeSmartRenderCallbacks();
SPBasicSuite* BasicSuite();

}  // namespace testhost

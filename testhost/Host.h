// Our in-process host: drives one loaded Module through EffectMain exactly as
// the compositing host does, with its callbacks and suites, and keeps account
// of everything the module borrows.
//
// One Host may render several frames at once from several threads: every
// command gets its own call state (its effect_ref), the log and the accounting
// are guarded, and faults are read-only while commands run (set them before).
#pragma once

#include "host/HostApi.h"
#include "testhost/Module.h"
#include "testhost/World.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace testhost {

// Every host entry point the module can call, for faults and the call log.
enum class Callback {
    CheckoutParam,        // in_data->inter.checkout_param
    CheckinParam,         // in_data->inter.checkin_param
    AddParam,             // in_data->inter.add_param
    CheckoutLayer,        // PF_PreRenderCallbacks::checkout_layer
    CheckoutLayerPixels,  // PF_SmartRenderCallbacks::checkout_layer_pixels
    CheckinLayerPixels,   // PF_SmartRenderCallbacks::checkin_layer_pixels
    CheckoutOutput,       // PF_SmartRenderCallbacks::checkout_output
    GetPixelFormat,       // "PF World Suite" 2: PF_GetPixelFormat
    Iterate,              // iterate of any of the three iterate suites
    Sprintf,              // "PF ANSI Suite" 1: sprintf
    AcquireSuite,         // SPBasicSuite::AcquireSuite
    ReleaseSuite,         // SPBasicSuite::ReleaseSuite
    BasicSuite,           // in_data->pica_basicP itself (only "nothing" applies)
};

const char* CallbackName(Callback callback);

// One injected fault. A callback that matches returns `error` instead of doing
// its work; with `nothing` it returns `error` (normally 0, success) but hands
// back nothing: a null world, no suite, an untouched record or result, no
// pixel function calls, a null pica_basicP.
//
// Matching: the callback; for CheckoutParam/CheckinParam only parameter
// `paramIndex` when it is set; for AcquireSuite/ReleaseSuite only the suite
// named `suite` when it is set; and when `nthCall` is set, only the nth call
// (1-based) among the matching calls of one command.
struct Fault {
    Callback callback = Callback::CheckoutParam;
    PF_Err error = 0;
    bool nothing = false;
    int nthCall = 0;           // 0: every matching call
    int paramIndex = -1;       // -1: any parameter
    std::string suite;         // empty: any suite

    // For tables of cases: Fail(Callback::CheckoutOutput, 7).OnCall(1) ...
    static Fault Fail(Callback callback, PF_Err error);
    static Fault Nothing(Callback callback);
    Fault OnCall(int n) const;
    Fault ForParam(int index) const;
    Fault ForSuite(std::string name) const;
};

// "checkout_param[7] fails with 5", for test names and messages.
std::string Describe(const Fault& fault);

// One call the module made, with the arguments worth checking. Fields that do
// not apply to a callback stay zero.
struct CallRecord {
    Callback callback = Callback::CheckoutParam;
    PF_Cmd command = 0;           // selector of the command during which it came
    PF_Err result = 0;            // what the host returned
    bool knownEffectRef = true;   // effect_ref was the command's own
    A_long index = 0;             // parameter index (add_param: the index passed, -1 to append)
    A_long checkoutId = 0;        // checkout_layer and the layer pixel callbacks
    A_long whatTime = 0;          // checkout_param, checkout_layer
    A_long timeStep = 0;
    A_long timeScale = 0;
    PF_RenderRequest request{};   // checkout_layer
    std::string suite;            // AcquireSuite, ReleaseSuite
    A_long version = 0;
    A_long progressBase = 0;      // iterate
    A_long progressFinal = 0;
    bool sourceIsDestination = false;
    bool areaIsNull = false;
    bool refconIsNull = false;
    int destinationWidth = 0;
    int destinationHeight = 0;
    int depth = 0;                // iterate: 8, 16 or 32 by the suite used
};

// The sixteen parameter slots in their raw host encodings; slot 0 is the
// input layer, which the host fills itself.
class Parameters {
public:
    static constexpr int kCount = 16;

    PF_ParamDef& operator[](int index);
    const PF_ParamDef& operator[](int index) const;

    // Raw values by index: 16.16 fixed for points and angles, doubles for
    // float sliders, 1-based numbers for popups.
    Parameters& SetPoint(int index, PF_Fixed x, PF_Fixed y);
    Parameters& SetFloat(int index, double value);
    Parameters& SetAngle(int index, PF_Fixed degrees);
    Parameters& SetPopup(int index, A_long value);

private:
    std::array<PF_ParamDef, kCount> defs_{};
};

// Degrees or pixels as 16.16 fixed point.
PF_Fixed ToFixed(double value);

// Everything about one frame that the host decides.
struct Frame {
    const World* layer = nullptr;           // the layer at full resolution: in_data width/height
    PF_RationalScale downsampleX{1, 1};
    PF_RationalScale downsampleY{1, 1};
    const World* renderLayer = nullptr;     // the layer at render resolution; null: the host
                                            // point-samples `layer` (see Downsample)
    std::optional<PF_LRect> request;        // output request; none: the whole render-resolution layer
    A_long field = 0;                       // the rest of the output request
    A_long channelMask = 15;
    bool preserveRgbOfZeroAlpha = false;
    A_long currentTime = 0;
    A_long timeStep = 1;
    A_long timeScale = 1;
    Parameters params;                      // slots 1..15; usually Host::Defaults() then set
    int rowPadding = 0;                     // extra bytes per row of every world the host makes
    std::uint8_t outputFill = 0;            // every byte of a fresh output world
};

enum class Protocol { Smart, Legacy };

// What a render gave back.
struct RenderResult {
    PF_Err error = 0;             // the render command's result (or the pre-render's, if that failed)
    PF_Err preRenderError = 0;    // two-phase only
    bool rendered = false;        // the render command was sent
    PF_LRect resultRect{};        // two-phase: what the pre-render reported;
    PF_LRect maxResultRect{};     // single-call: the whole render-resolution layer
    bool solid = false;
    bool preRenderData = false;   // the pre-render handed back a record (and a delete function)
    World output;                 // the output world as the command left it
};

// Result of a command that only fills out_data.
struct CommandResult {
    PF_Err error = 0;
    PF_OutData outData{};
    std::string Message() const;  // return_msg up to its terminating zero
};

class Host {
public:
    explicit Host(const Module& module);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // --- The host's sequence ---------------------------------------------
    CommandResult About();
    CommandResult GlobalSetup();
    // Records every add_param (see AddedParams) and, on success, takes the
    // defaults from them.
    CommandResult ParamsSetup();
    // Any selector with zero-filled records beyond in_data; `outInit` is what
    // out_data holds before the call (to see what the command wrote).
    CommandResult Send(PF_Cmd command, const PF_OutData& outInit = {});

    // Every record passed to add_param by the last ParamsSetup, in order.
    std::vector<PF_ParamDef> AddedParams() const;
    // Slot i+1 is the i-th added record (as a user sees a fresh instance).
    Parameters Defaults() const;

    // Pre-render then render; the host deletes the PreRenderData once after.
    RenderResult RenderSmart(const Frame& frame);
    // The single-call render: parameter 0 is the render-resolution layer.
    RenderResult RenderLegacy(const Frame& frame);
    RenderResult Render(const Frame& frame, Protocol protocol);

    // --- Iterate suites ------------------------------------------------
    // Worker threads of the iterate suites; 0 means all cores (the default).
    void SetThreads(int threads);
    int Threads() const;
    // Called with (rows done, rows in all) after every row the iterate suites
    // finish, from the worker threads, one call at a time.
    void SetProgress(std::function<void(int done, int total)> progress);

    // --- Faults ----------------------------------------------------------
    void Inject(const Fault& fault);
    void ClearFaults();

    // --- Accounting and the call log -----------------------------------
    // Every imbalance seen since construction or ClearLog: a checkout not
    // checked in, a suite not released (or released under another name or
    // version), a PreRenderData not deleted exactly once, a callback given a
    // foreign effect_ref, a return_msg overrun. Empty when all is well.
    std::vector<std::string> CheckBalance() const;
    bool Balanced() const { return CheckBalance().empty(); }

    std::vector<CallRecord> Log() const;
    std::vector<CallRecord> Calls(Callback callback) const;
    void ClearLog();  // clears the log and the imbalances

    struct State;  // shared with the callbacks; internal

private:
    std::unique_ptr<State> state_;
};

}  // namespace testhost

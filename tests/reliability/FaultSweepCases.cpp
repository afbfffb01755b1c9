/*
 * Expands short lists of targets into the full set of fault cases, with the expected outcomes
 * written out by hand. For the render paths, a target names one callback and its two outcomes, and
 * RenderCases turns it into one case per way of failing, for each path and depth. The setup
 * commands are listed directly, followed by two cases for each of the fifteen parameter adds. A
 * deliberate change in how the module answers a failure has to be entered here as well, or the
 * sweep fails.
 */
#include "tests/reliability/FaultSweepCases.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace reliability {
namespace {

using testhost::Callback;
using testhost::Depth;
using testhost::Fault;

struct Outcome {
    PF_Err code;
    Drawn drawn;
};

// One callback (or one suite, or one parameter's checkout) and what the module
// must do when it fails with an error and when it hands back nothing.
struct Target {
    // Says where to fail but not how: RenderCases sets the error or the empty result on its own
    // copies.
    Fault fault;
    Outcome onError;
    Outcome onNothing;
    bool canFailWithError = true;
};

// 8 bits is the default branch, so a depth added later would get the 8-bit suite until it has its
// own case.
const char* IterateSuite(Depth depth) {
    switch (depth) {
    case Depth::k16:
        return kPFIterate16Suite;
    case Depth::k32:
        return kPFIterateFloatSuite;
    default:
        return kPFIterate8Suite;
    }
}

// Leaves the way of failing unset, unlike Fault::Fail and Fault::Nothing, because one target
// serves both ways.
Fault Plain(Callback callback) {
    Fault fault;
    fault.callback = callback;
    return fault;
}

// What every render path shares: RenderWithContext's suites and iteration.
void AddRenderWithContextTargets(std::vector<Target>& targets, Depth depth) {
    const Outcome unfaulted{PF_Err_NONE, Drawn::AsUnfaulted};
    const Outcome eightBit{PF_Err_NONE, Drawn::EightBitPath};
    const Outcome missingSuite{PF_Err_BAD_CALLBACK_PARAM, Drawn::Untouched};
    // Without the pixel format, or the world suite on the next line, the depth stays unknown: the
    // render goes on through the 8-bit suite and reports no error.
    targets.push_back({Plain(Callback::GetPixelFormat), eightBit, eightBit});
    targets.push_back({Plain(Callback::AcquireSuite).ForSuite(kPFWorldSuite), eightBit, eightBit});
    // The host's own code must not come through here: a refused suite and a missing one both give
    // PF_Err_BAD_CALLBACK_PARAM.
    targets.push_back({Plain(Callback::AcquireSuite).ForSuite(IterateSuite(depth)), missingSuite, missingSuite});
    targets.push_back({Plain(Callback::ReleaseSuite).ForSuite(kPFWorldSuite), unfaulted, unfaulted});
    targets.push_back({Plain(Callback::ReleaseSuite).ForSuite(IterateSuite(depth)), unfaulted, unfaulted});
    // An error from the iteration is passed on unchanged. If the host reports success without
    // iterating, the command succeeds too and the output keeps its fill.
    targets.push_back({Plain(Callback::Iterate), {kHostError, Drawn::Untouched}, {PF_Err_NONE, Drawn::Untouched}});
    // The empty first outcome is never read, since the final false rules out the error case. With
    // no basic suite the iterate suite can't be acquired either, so the result is a missing suite
    // and not the 8-bit path.
    targets.push_back({Plain(Callback::BasicSuite), {}, missingSuite, false});
}

std::vector<Target> SmartTargets(Depth depth) {
    const Outcome unfaulted{PF_Err_NONE, Drawn::AsUnfaulted};
    // A missing source is no error: the command succeeds and draws transparent black.
    const Outcome noSource{PF_Err_NONE, Drawn::TransparentBlack};
    std::vector<Target> targets = {
        {Plain(Callback::CheckoutLayer), noSource, noSource},
        {Plain(Callback::CheckoutLayerPixels), noSource, noSource},
        {Plain(Callback::CheckinLayerPixels), unfaulted, unfaulted},
        {Plain(Callback::CheckoutOutput), {kHostError, Drawn::Untouched}, {PF_Err_NONE, Drawn::Untouched}},
    };
    // Group markers are included, with the same outcomes as value parameters. A checkout's error
    // comes back as PF_Err_INTERNAL_STRUCT_DAMAGED, not as the host's code, while a failed checkin
    // changes nothing.
    for (int index = 1; index <= 15; ++index) {
        targets.push_back({Plain(Callback::CheckoutParam).ForParam(index),
                           {PF_Err_INTERNAL_STRUCT_DAMAGED, Drawn::Untouched},
                           {PF_Err_NONE, Drawn::AsZeroedParam}});
        targets.push_back({Plain(Callback::CheckinParam).ForParam(index), unfaulted, unfaulted});
    }
    AddRenderWithContextTargets(targets, depth);
    return targets;
}

// A legacy render receives its layer, output and parameters with the command, so it has no
// checkouts to fail.
std::vector<Target> LegacyTargets(Depth depth) {
    std::vector<Target> targets;
    AddRenderWithContextTargets(targets, depth);
    return targets;
}

// Numbers count the adds from 1. The other eleven are value parameters.
bool IsGroupMarker(int index) { return index == 1 || index == 7 || index == 8 || index == 12; }

// Parameter setup with add number `failing` refused: a value parameter's
// refusal ends the setup there; a group marker's is remembered, skips the later
// group markers and comes back at the end, after all fifteen value adds.
SetupCase RefusedAdd(int failing) {
    const Fault fault = Fault::Fail(Callback::AddParam, kHostError).OnCall(failing);
    if (!IsGroupMarker(failing)) {
        // The refused call counts as made: a refusal of add 4 gives four adds, and the parameter
        // count is not written.
        return {SetupCommand::ParamsSetup, fault, kHostError, false, failing, false};
    }
    // Starts from all fifteen and takes off each later marker: refusing 1 skips 7, 8 and 12 and
    // leaves 12 adds, refusing 7 leaves 13, and refusing 12 leaves 15.
    int adds = 15;
    for (int later = failing + 1; later <= 15; ++later) {
        if (IsGroupMarker(later)) {
            --adds;
        }
    }
    return {SetupCommand::ParamsSetup, fault, kHostError, false, adds, true};
}

// The lambda takes unsigned char because isalnum is undefined for negative values. Texts that
// differ only in punctuation become equal, and gtest rejects duplicate names.
std::string Identifier(std::string text) {
    std::replace_if(text.begin(), text.end(), [](unsigned char ch) { return !std::isalnum(ch); }, '_');
    return text;
}

}  // namespace

// A smart render has 41 targets and a legacy one 7. Each gives two cases except BasicSuite, which
// gives one, so a depth has 81 + 13 cases and the three depths 282.
std::vector<RenderCase> RenderCases() {
    std::vector<RenderCase> cases;
    for (RenderPath path : {RenderPath::Smart, RenderPath::Legacy}) {
        for (Depth depth : {Depth::k8, Depth::k16, Depth::k32}) {
            const std::vector<Target> targets = path == RenderPath::Smart ? SmartTargets(depth) : LegacyTargets(depth);
            for (const Target& target : targets) {
                if (target.canFailWithError) {
                    // Works on a copy, so that the error doesn't end up in the empty-result case
                    // built from the same target.
                    Fault fault = target.fault;
                    fault.error = kHostError;
                    cases.push_back({path, depth, fault, target.onError.code, target.onError.drawn});
                }
                Fault fault = target.fault;
                fault.nothing = true;
                cases.push_back({path, depth, fault, target.onNothing.code, target.onNothing.drawn});
            }
        }
    }
    return cases;
}

std::vector<SetupCase> SetupCases() {
    const Fault ansiAcquire = Fault::Fail(Callback::AcquireSuite, kHostError).ForSuite(kPFANSISuite);
    const Fault ansiRelease = Fault::Fail(Callback::ReleaseSuite, kHostError).ForSuite(kPFANSISuite);
    // The last three fields are the message flag, the add count and the count flag; the test reads
    // only those of the row's command. A failed release comes after the text is written, so the
    // message stands. Global and parameter setup succeed without the basic suite.
    std::vector<SetupCase> cases = {
        {SetupCommand::About, ansiAcquire, PF_Err_BAD_CALLBACK_PARAM, false, 0, false},
        {SetupCommand::About, Fault::Nothing(Callback::AcquireSuite).ForSuite(kPFANSISuite), PF_Err_BAD_CALLBACK_PARAM,
         false, 0, false},
        {SetupCommand::About, ansiRelease, PF_Err_NONE, true, 0, false},
        {SetupCommand::About, Fault::Nothing(Callback::ReleaseSuite).ForSuite(kPFANSISuite), PF_Err_NONE, true, 0,
         false},
        // sprintf's count is never looked at: a failed or silent sprintf leaves
        // the text unwritten but the command succeeds.
        {SetupCommand::About, Fault::Fail(Callback::Sprintf, kHostError), PF_Err_NONE, false, 0, false},
        {SetupCommand::About, Fault::Nothing(Callback::Sprintf), PF_Err_NONE, false, 0, false},
        {SetupCommand::About, Fault::Nothing(Callback::BasicSuite), PF_Err_BAD_CALLBACK_PARAM, false, 0, false},
        {SetupCommand::GlobalSetup, Fault::Nothing(Callback::BasicSuite), PF_Err_NONE, false, 0, false},
        {SetupCommand::ParamsSetup, Fault::Nothing(Callback::BasicSuite), PF_Err_NONE, false, 15, true},
    };
    for (int call = 1; call <= 15; ++call) {
        cases.push_back(RefusedAdd(call));
        // The module sees success, so it makes all fifteen adds and writes the parameter count,
        // whichever call recorded nothing.
        cases.push_back(
            {SetupCommand::ParamsSetup, Fault::Nothing(Callback::AddParam).OnCall(call), PF_Err_NONE, false, 15, true});
    }
    return cases;
}

// Path and depth must be in the name, because the same fault recurs across them.
std::string CaseName(const RenderCase& c) {
    const std::string path = c.path == RenderPath::Smart ? "Smart" : "Legacy";
    return Identifier(path + "_" + std::to_string(static_cast<int>(c.depth)) + "bit_" + testhost::Describe(c.fault));
}

std::string CaseName(const SetupCase& c) {
    // Indexed by the enum's value, so the order must follow SetupCommand.
    static const char* const kCommands[] = {"About", "GlobalSetup", "ParamsSetup"};
    return Identifier(std::string(kCommands[static_cast<int>(c.command)]) + "_" + testhost::Describe(c.fault));
}

void PrintTo(const RenderCase& c, std::ostream* os) { *os << CaseName(c); }

void PrintTo(const SetupCase& c, std::ostream* os) { *os << CaseName(c); }

}  // namespace reliability

// The suites the host hands out through SPBasicSuite: "PF ANSI Suite" 1,
// "PF World Suite" 2 and the three iterate suites.
#include "testhost/Iterate.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace testhost {

namespace {

// The basic suite's answer for a suite it does not have ('S!Nf').
constexpr SPErr kSuiteNotFound = 0x53214e66;

// Formats into a string of its own first, so the length is known before the caller's buffer is
// touched. Missing arguments, or a thread with no command, give -1 and no log entry; a fault is
// logged and leaves the buffer as it was.
A_long AnsiSprintf(A_char* buffer, const A_char* format, ...)
{
    Call* call = CurrentCall();
    CallRecord record;
    record.callback = Callback::Sprintf;
    if (!call || !buffer || !format) {
        return -1;
    }
    if (const Fault* fault = call->Match(Callback::Sprintf)) {
        record.result = fault->error;
        call->Record(record);
        return fault->error;
    }
    va_list args;
    va_start(args, format);
    va_list measure;
    // Reading a va_list uses it up, so the measuring pass works on a copy and the writing pass on
    // the original.
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A failed measurement gives an empty text; the buffer then receives just the terminator,
    // while the negative length is still returned.
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);

    // Characters to copy, without the terminator. Only return_msg has a size known here; for
    // another buffer the caller must provide room for the whole text and its terminator.
    std::size_t room = text.size();
    if (call->outData && buffer == call->outData->return_msg && text.size() >= sizeof call->outData->return_msg) {
        // The real host would write past the record; keep within it and say so.
        call->Imbalance("sprintf wrote " + std::to_string(text.size()) + " characters into return_msg, which holds " +
                        std::to_string(sizeof call->outData->return_msg - 1));
        room = sizeof call->outData->return_msg - 1;
    }
    std::memcpy(buffer, text.data(), room);
    buffer[room] = '\0';
    // The full formatted length, even when the copy into return_msg was shortened.
    record.result = length;
    call->Record(record);
    return length;
}

PF_PixelFormat FormatOf(Depth depth)
{
    switch (depth) {
    case Depth::k16: return PF_PixelFormat_ARGB64;
    case Depth::k32: return PF_PixelFormat_ARGB128;
    case Depth::k8: break;
    }
    return PF_PixelFormat_ARGB32;
}

PF_Err GetPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* pixel_format)
{
    Call* call = CurrentCall();
    CallRecord record;
    record.callback = Callback::GetPixelFormat;
    // Knows must be asked before DepthOf, which answers k8 for a world it cannot find. A call
    // refused here is logged but does not count towards a fault's nthCall.
    if (!call || !world || !pixel_format || !call->Knows(world)) {
        record.result = PF_Err_BAD_CALLBACK_PARAM;
        if (call) {
            call->Record(record);
        }
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    if (const Fault* fault = call->Match(Callback::GetPixelFormat)) {
        record.result = fault->error;
        call->Record(record);
        return fault->error;  // writes nothing
    }
    *pixel_format = FormatOf(call->DepthOf(world));
    call->Record(record);
    return PF_Err_NONE;
}

// Serves the three depths; Pixel sets the step between pixels and the depth that is logged. The
// record is filled before the arguments are checked, so a refused call still logs what it was
// given. The progress range is recorded but has no effect on the loop or its reports.
template <class Pixel, class PixelFunc>
PF_Err Iterate(PF_InData* in_data, A_long progress_base, A_long progress_final, PF_EffectWorld* src,
               const PF_Rect* area, void* refcon, PixelFunc pix_fn, PF_EffectWorld* dst)
{
    // A foreign effect_ref yields null here. CallFromRef has then noted it against the thread's
    // current command, if there is one, and no record is logged.
    Call* call = in_data ? CallFromRef(in_data->effect_ref, Callback::Iterate) : nullptr;
    CallRecord record;
    record.callback = Callback::Iterate;
    record.progressBase = progress_base;
    record.progressFinal = progress_final;
    record.sourceIsDestination = src == dst;
    record.areaIsNull = area == nullptr;
    record.refconIsNull = refcon == nullptr;
    record.depth = static_cast<int>(sizeof(Pixel) == sizeof(PF_Pixel) ? 8 : sizeof(Pixel) == sizeof(PF_Pixel16) ? 16 : 32);
    if (dst) {
        record.destinationWidth = dst->width;
        record.destinationHeight = dst->height;
    }
    if (!call || !dst || !pix_fn) {
        record.result = PF_Err_BAD_CALLBACK_PARAM;
        if (call) {
            call->Record(record);
        }
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    if (const Fault* fault = call->Match(Callback::Iterate)) {
        record.result = fault->error;
        call->Record(record);
        return fault->error;  // no pixel function calls
    }
    // Returns after the workers have been joined, so the result is final when it is logged.
    // Records therefore appear in the order the loops finish, not the order they start.
    record.result = IterateRows<Pixel>(*call, src, area, refcon, pix_fn, dst);
    call->Record(record);
    return record.result;
}

// The braces zero the whole table first, so entries not assigned stay zero. The tables below are
// built the same way.
const PF_ANSICallbacksSuite1 ansiSuite = [] {
    PF_ANSICallbacksSuite1 suite{};
    suite.sprintf = AnsiSprintf;
    return suite;
}();

const PF_WorldSuite2 worldSuite = [] {
    PF_WorldSuite2 suite{};
    suite.PF_GetPixelFormat = GetPixelFormat;
    return suite;
}();

const PF_Iterate8Suite2 iterate8Suite = [] {
    PF_Iterate8Suite2 suite{};
    suite.iterate = Iterate<PF_Pixel, PF_IteratePixel8Func>;
    return suite;
}();

const PF_Iterate16Suite2 iterate16Suite = [] {
    PF_Iterate16Suite2 suite{};
    suite.iterate = Iterate<PF_Pixel16, PF_IteratePixel16Func>;
    return suite;
}();

const PF_IterateFloatSuite1 iterateFloatSuite = [] {
    PF_IterateFloatSuite1 suite{};
    suite.iterate = Iterate<PF_PixelFloat, PF_IteratePixelFloatFunc>;
    return suite;
}();

struct OfferedSuite {
    const char* name;
    std::int32_t version;
    const void* table;
};

// Name and version must both match exactly; a different version of a listed name is not found. The
// tables are static, so their addresses stay valid after a release.
const OfferedSuite offered[] = {
    {kPFANSISuite, kPFANSISuiteVersion1, &ansiSuite},
    {kPFWorldSuite, kPFWorldSuiteVersion2, &worldSuite},
    {kPFIterate8Suite, kPFIterate8SuiteVersion2, &iterate8Suite},
    {kPFIterate16Suite, kPFIterate16SuiteVersion2, &iterate16Suite},
    {kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1, &iterateFloatSuite},
};

SPErr AcquireSuite(const char* name, std::int32_t version, const void** suite)
{
    Call* call = CurrentCall();
    CallRecord record;
    record.callback = Callback::AcquireSuite;
    record.suite = name ? name : "";
    record.version = version;
    // Cleared before any check, so each failing path leaves the caller with null.
    if (suite) {
        *suite = nullptr;
    }
    if (!call || !name || !suite) {
        return kSuiteNotFound;
    }
    // Tested before the lookup, so a fault can also answer for a suite that is not offered.
    if (const Fault* fault = call->Match(Callback::AcquireSuite, -1, name)) {
        record.result = fault->error;
        call->Record(record);
        return fault->error;
    }
    for (const OfferedSuite& offer : offered) {
        if (std::strcmp(offer.name, name) == 0 && offer.version == version) {
            *suite = offer.table;
            // Each successful acquire adds its own entry: a suite acquired twice must be released
            // twice, or Run reports the remaining one.
            call->suitesHeld.emplace_back(name, version);
            call->Record(record);
            return 0;
        }
    }
    record.result = kSuiteNotFound;
    call->Record(record);
    return kSuiteNotFound;
}

SPErr ReleaseSuite(const char* name, std::int32_t version)
{
    Call* call = CurrentCall();
    CallRecord record;
    record.callback = Callback::ReleaseSuite;
    record.suite = name ? name : "";
    record.version = version;
    if (!call) {
        return kSuiteNotFound;
    }
    // Finds one matching entry, so a release undoes a single acquire. A null name is looked up as
    // an empty one.
    const auto held = std::find(call->suitesHeld.begin(), call->suitesHeld.end(),
                                std::pair<std::string, std::int32_t>(record.suite, version));
    if (held == call->suitesHeld.end()) {
        // Noted as an imbalance, but this alone does not set an error result.
        call->Imbalance("ReleaseSuite of \"" + record.suite + "\" version " + std::to_string(version) +
                        ", which is not held");
    } else {
        call->suitesHeld.erase(held);
    }
    // Applied after the entry is removed: a release that is made to fail still counts as given
    // back, and Run does not report the suite.
    if (const Fault* fault = call->Match(Callback::ReleaseSuite, -1, name)) {
        record.result = fault->error;
    }
    call->Record(record);
    return record.result;
}

SPBasicSuite basicSuite = [] {
    SPBasicSuite suite{};
    suite.AcquireSuite = AcquireSuite;
    suite.ReleaseSuite = ReleaseSuite;
    return suite;
}();

}  // namespace

// hardware_concurrency may return 0 when the number is unknown, and the clamp turns that into 1.
// The result is never below 1, which IterateRows relies on when it reserves workers - 1 threads.
// More workers than rows would be idle: 8 requested for 3 rows gives 3.
int WorkerCount(int requested, int rows)
{
    int workers = requested > 0 ? requested : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(workers, 1, std::max(1, rows));
}

// One table serves all commands, so nothing specific to a command may be stored in it.
SPBasicSuite* BasicSuite() { return &basicSuite; }

}  // namespace testhost

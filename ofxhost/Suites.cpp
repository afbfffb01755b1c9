/*
 * Implements the C function tables through which a plug-in calls back into the test host for
 * effects and clips, parameters, threads, memory and messages. Effect, clip, parameter and mutex
 * handles are plain object addresses: a function rejects null, casts the handle back and works on
 * the object behind it, mostly answering with a status code. Calls that arrive without such an
 * object, such as an image release or a message, reach the host through TestHost::Current().
 * Parameters hold one value for all times, so times are ignored and the key functions answer as if
 * no key exists. The functions are local to the file, and other code gets them through the table
 * accessors at the end.
 */
#include "ofxhost/Suites.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "ofxhost/TestHost.h"

namespace ofxhost {
namespace {

// The cast checks nothing, so callers test the handle for null first.
Effect* EffectOf(OfxImageEffectHandle handle)
{
    return reinterpret_cast<Effect*>(handle);
}

// ---- image effect suite ----

OfxStatus GetPropertySet(OfxImageEffectHandle effect, OfxPropertySetHandle* out)
{
    if (effect == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = EffectOf(effect)->props.Handle();
    return kOfxStatOK;
}

// The handle is the address of the effect's own params member, which SetOf casts back. It
// therefore stays valid for as long as the Effect does.
OfxStatus GetParamSet(OfxImageEffectHandle effect, OfxParamSetHandle* out)
{
    if (effect == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = reinterpret_cast<OfxParamSetHandle>(&EffectOf(effect)->params);
    return kOfxStatOK;
}

OfxStatus ClipDefine(OfxImageEffectHandle effect, const char* name, OfxPropertySetHandle* out)
{
    if (effect == nullptr || name == nullptr) return kOfxStatErrBadHandle;
    // operator[] adds an empty slot for a new name, so a filled slot means the clip was defined
    // before. A second definition of the same name gets kOfxStatErrExists and leaves the first
    // clip untouched.
    auto& clip = EffectOf(effect)->clips[name];
    if (clip) return kOfxStatErrExists;
    clip = std::make_unique<Clip>();
    // ClipGetImage is given only a clip, so the clip has to carry the way back to its host.
    clip->host = EffectOf(effect)->host;
    clip->name = name;
    clip->props.SetString(kOfxPropName, {name});
    if (out != nullptr) *out = clip->props.Handle();
    return kOfxStatOK;
}

// The handle points at the Clip that the effect owns, so the plug-in must not free it. An
// undefined name gets kOfxStatErrUnknown and, unlike in ClipDefine, adds no slot.
OfxStatus ClipGetHandle(OfxImageEffectHandle effect, const char* name, OfxImageClipHandle* out,
                        OfxPropertySetHandle* props)
{
    if (effect == nullptr || name == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    const auto found = EffectOf(effect)->clips.find(name);
    if (found == EffectOf(effect)->clips.end()) return kOfxStatErrUnknown;
    *out = reinterpret_cast<OfxImageClipHandle>(found->second.get());
    if (props != nullptr) *props = found->second->props.Handle();
    return kOfxStatOK;
}

OfxStatus ClipGetPropertySet(OfxImageClipHandle clip, OfxPropertySetHandle* out)
{
    if (clip == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = reinterpret_cast<Clip*>(clip)->props.Handle();
    return kOfxStatOK;
}

// The time and the region are ignored: the host hands out the whole attached image whatever is
// asked for.
OfxStatus ClipGetImage(OfxImageClipHandle clip, OfxTime, const OfxRectD*, OfxPropertySetHandle* out)
{
    if (clip == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    Clip& c = *reinterpret_cast<Clip*>(clip);
    return c.host->GetImage(c, out);
}

// Only the image's property set arrives here, with no clip to lead to a host, so the current host
// is asked to find it among the images it has handed out.
OfxStatus ClipReleaseImage(OfxPropertySetHandle image)
{
    TestHost* host = TestHost::Current();
    return host != nullptr ? host->ReleaseImage(image) : kOfxStatErrBadHandle;
}

// Returns the region that PrepareClips stored for the running action, the same for all times.
OfxStatus ClipGetRegionOfDefinition(OfxImageClipHandle clip, OfxTime, OfxRectD* out)
{
    if (clip == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = reinterpret_cast<Clip*>(clip)->rod;
    return kOfxStatOK;
}

// The result is a flag and not a status: 0 means carry on, which is also the answer for a null
// effect.
int Abort(OfxImageEffectHandle effect)
{
    return effect != nullptr ? EffectOf(effect)->host->Abort() : 0;
}

// The effect is not recorded, so the block belongs to the plug-in until it calls ImageMemoryFree.
// A request for zero bytes asks malloc for one, because malloc(0) may return null and that would
// be reported as out of memory.
OfxStatus ImageMemoryAlloc(OfxImageEffectHandle, size_t bytes, OfxImageMemoryHandle* out)
{
    if (out == nullptr) return kOfxStatErrBadHandle;
    *out = reinterpret_cast<OfxImageMemoryHandle>(std::malloc(bytes == 0 ? 1 : bytes));
    return *out != nullptr ? kOfxStatOK : kOfxStatErrMemory;
}

// Freeing null does nothing and still succeeds, as std::free allows it.
OfxStatus ImageMemoryFree(OfxImageMemoryHandle memory)
{
    std::free(memory);
    return kOfxStatOK;
}

// The handle is the address of the block itself, so locking only passes it on. No lock count is
// kept, and the pointer holds until the block is freed.
OfxStatus ImageMemoryLock(OfxImageMemoryHandle memory, void** out)
{
    if (memory == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = memory;
    return kOfxStatOK;
}

OfxStatus ImageMemoryUnlock(OfxImageMemoryHandle memory)
{
    return memory != nullptr ? kOfxStatOK : kOfxStatErrBadHandle;
}

// The entries are matched to the struct by position. ImageMemoryFree and ImageMemoryUnlock have
// the same signature, so swapping them would still compile.
const OfxImageEffectSuiteV1 kImageEffect{
    GetPropertySet,   GetParamSet,      ClipDefine,      ClipGetHandle,    ClipGetPropertySet,
    ClipGetImage,     ClipReleaseImage, ClipGetRegionOfDefinition,         Abort,
    ImageMemoryAlloc, ImageMemoryFree,  ImageMemoryLock, ImageMemoryUnlock,
};

// ---- parameter suite ----

ParamSet* SetOf(OfxParamSetHandle handle)
{
    return reinterpret_cast<ParamSet*>(handle);
}

Param* ParamOf(OfxParamHandle handle)
{
    return reinterpret_cast<Param*>(handle);
}

// Gives the number of values a parameter stores. GetValues and SetValues loop over that many, so
// it also fixes how many variadic arguments they read: two for Double2D, none for a group.
std::size_t Dimension(const std::string& type)
{
    if (type == kOfxParamTypeDouble2D) return 2;
    if (type == kOfxParamTypeGroup) return 0;
    return 1;
}

// Decides whether the variadic calls exchange a value as int or as double. Inside Param the values
// are stored as double either way.
bool IsWhole(const std::string& type)
{
    return type != kOfxParamTypeDouble && type != kOfxParamTypeDouble2D;
}

OfxStatus ParamDefine(OfxParamSetHandle set, const char* type, const char* name, OfxPropertySetHandle* out)
{
    if (set == nullptr || type == nullptr || name == nullptr) return kOfxStatErrBadHandle;
    auto& param = SetOf(set)->params[name];
    if (param) return kOfxStatErrExists;
    param = std::make_unique<Param>();
    param->type = type;
    param->props.SetString(kOfxPropName, {name});
    // The length set here stays the parameter's dimension, and the zeros are what remains where no
    // default is given.
    param->values.assign(Dimension(type), 0.0);
    // The order of definition is kept beside the map, and CreateInstanceFrom walks it to build the
    // instance's parameters.
    SetOf(set)->order.push_back(name);
    if (out != nullptr) *out = param->props.Handle();
    return kOfxStatOK;
}

OfxStatus ParamGetHandle(OfxParamSetHandle set, const char* name, OfxParamHandle* out, OfxPropertySetHandle* props)
{
    if (set == nullptr || name == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    const auto found = SetOf(set)->params.find(name);
    if (found == SetOf(set)->params.end()) return kOfxStatErrUnknown;
    *out = reinterpret_cast<OfxParamHandle>(found->second.get());
    if (props != nullptr) *props = found->second->props.Handle();
    return kOfxStatOK;
}

OfxStatus ParamSetGetPropertySet(OfxParamSetHandle set, OfxPropertySetHandle* out)
{
    if (set == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = SetOf(set)->props.Handle();
    return kOfxStatOK;
}

OfxStatus ParamGetPropertySet(OfxParamHandle param, OfxPropertySetHandle* out)
{
    if (param == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = ParamOf(param)->props.Handle();
    return kOfxStatOK;
}

// Writes the values through the pointers that follow in `args`.
OfxStatus GetValues(const Param& param, va_list args)
{
    // A group has no values, so the loop reads no arguments and the call succeeds.
    for (double value : param.values) {
        if (IsWhole(param.type)) {
            int* out = va_arg(args, int*);
            // Stops at the first null pointer, but values before it are already written: a
            // Double2D call with a null second pointer still fills the first.
            if (out == nullptr) return kOfxStatErrBadHandle;
            *out = static_cast<int>(value);
        } else {
            double* out = va_arg(args, double*);
            if (out == nullptr) return kOfxStatErrBadHandle;
            *out = value;
        }
    }
    return kOfxStatOK;
}

OfxStatus SetValues(Param& param, va_list args)
{
    for (double& value : param.values) {
        // Only the chosen branch runs, so one argument is consumed per value. Reading it with the
        // wrong type would be undefined behaviour, so the type must match what the caller passed.
        value = IsWhole(param.type) ? va_arg(args, int) : va_arg(args, double);
    }
    return kOfxStatOK;
}

// A variadic function cannot pass its arguments straight on, so they travel as a va_list to
// GetValues, which the timed variant shares.
OfxStatus ParamGetValue(OfxParamHandle param, ...)
{
    if (param == nullptr) return kOfxStatErrBadHandle;
    va_list args;
    va_start(args, param);
    const OfxStatus status = GetValues(*ParamOf(param), args);
    va_end(args);
    return status;
}

OfxStatus ParamGetValueAtTime(OfxParamHandle param, OfxTime time, ...)
{
    if (param == nullptr) return kOfxStatErrBadHandle;
    va_list args;
    // The time serves only as the last named parameter that va_start needs; the value read is the
    // same as in ParamGetValue.
    va_start(args, time);
    const OfxStatus status = GetValues(*ParamOf(param), args);
    va_end(args);
    return status;
}

OfxStatus ParamGetDerivative(OfxParamHandle, OfxTime, ...)
{
    return kOfxStatErrUnsupported;
}

OfxStatus ParamGetIntegral(OfxParamHandle, OfxTime, OfxTime, ...)
{
    return kOfxStatErrUnsupported;
}

OfxStatus ParamSetValue(OfxParamHandle param, ...)
{
    if (param == nullptr) return kOfxStatErrBadHandle;
    va_list args;
    va_start(args, param);
    const OfxStatus status = SetValues(*ParamOf(param), args);
    va_end(args);
    return status;
}

// Overwrites the single stored value and creates no key, so later reads at other times see the new
// value too.
OfxStatus ParamSetValueAtTime(OfxParamHandle param, OfxTime time, ...)
{
    if (param == nullptr) return kOfxStatErrBadHandle;
    va_list args;
    va_start(args, time);
    const OfxStatus status = SetValues(*ParamOf(param), args);
    va_end(args);
    return status;
}

// Reports zero keys, which agrees with the other key functions: no index is valid, no key is found
// and deleting all of them trivially succeeds.
OfxStatus ParamGetNumKeys(OfxParamHandle param, unsigned int* out)
{
    if (param == nullptr || out == nullptr) return kOfxStatErrBadHandle;
    *out = 0;
    return kOfxStatOK;
}

OfxStatus ParamGetKeyTime(OfxParamHandle, unsigned int, OfxTime*)
{
    return kOfxStatErrBadIndex;
}

OfxStatus ParamGetKeyIndex(OfxParamHandle, OfxTime, int, int*)
{
    return kOfxStatFailed;
}

OfxStatus ParamDeleteKey(OfxParamHandle, OfxTime)
{
    return kOfxStatErrBadIndex;
}

OfxStatus ParamDeleteAllKeys(OfxParamHandle param)
{
    return param != nullptr ? kOfxStatOK : kOfxStatErrBadHandle;
}

// The types must match because the type decides both the number of values and how they are read.
// Copying Double into Double2D would leave one value where two are expected. The time offset and
// range are ignored.
OfxStatus ParamCopy(OfxParamHandle to, OfxParamHandle from, OfxTime, const OfxRangeD*)
{
    if (to == nullptr || from == nullptr || ParamOf(to)->type != ParamOf(from)->type) return kOfxStatErrBadHandle;
    ParamOf(to)->values = ParamOf(from)->values;
    return kOfxStatOK;
}

// Edits are not grouped; begin and end only check the handle.
OfxStatus ParamEditBegin(OfxParamSetHandle set, const char*)
{
    return set != nullptr ? kOfxStatOK : kOfxStatErrBadHandle;
}

OfxStatus ParamEditEnd(OfxParamSetHandle set)
{
    return set != nullptr ? kOfxStatOK : kOfxStatErrBadHandle;
}

const OfxParameterSuiteV1 kParameter{
    ParamDefine,     ParamGetHandle,      ParamSetGetPropertySet, ParamGetPropertySet, ParamGetValue,
    ParamGetValueAtTime, ParamGetDerivative, ParamGetIntegral,    ParamSetValue,       ParamSetValueAtTime,
    ParamGetNumKeys, ParamGetKeyTime,     ParamGetKeyIndex,       ParamDeleteKey,      ParamDeleteAllKeys,
    ParamCopy,       ParamEditBegin,      ParamEditEnd,
};

// ---- multithread suite ----

thread_local unsigned int tThreadIndex = 0;
// Each thread has its own copy of the index and of this flag. A worker sets both before it calls
// the plug-in's function, while other threads keep index 0 and false.
thread_local bool tSpawned = false;

OfxStatus MultiThread(OfxThreadFunctionV1* func, unsigned int nThreads, void* arg)
{
    if (func == nullptr) return kOfxStatErrBadHandle;
    TestHost* host = TestHost::Current();
    const unsigned int most = host != nullptr ? host->Threads() : 1;
    // With a host limit of 4, a request for 0 gives 1, a request for 2 gives 2 and a request for 9
    // gives 4.
    const unsigned int count = nThreads == 0 ? 1 : (nThreads < most ? nThreads : most);
    // The calling thread runs index 0, as hosts commonly do.
    std::vector<std::thread> threads;
    try {
        for (unsigned int i = 1; i < count; ++i) {
            threads.emplace_back([=] {
                tThreadIndex = i;
                tSpawned = true;
                func(i, count, arg);
            });
        }
    } catch (...) {
        // Threads already started must be joined before the vector goes away, since destroying a
        // joinable std::thread ends the program. Their work has run by then, but index 0 has not.
        for (std::thread& t : threads) t.join();
        return kOfxStatFailed;
    }
    // A worker may itself call MultiThread. If its index is 2, it becomes 0 for the nested call
    // and is put back to 2 afterwards.
    const unsigned int callerIndex = tThreadIndex;
    tThreadIndex = 0;
    func(0, count, arg);
    tThreadIndex = callerIndex;
    // Waiting here keeps whatever `arg` points to in use only while the caller is still inside
    // this call.
    for (std::thread& t : threads) t.join();
    return kOfxStatOK;
}

// Gives the same limit that MultiThread applies to its thread count.
OfxStatus NumCPUs(unsigned int* out)
{
    if (out == nullptr) return kOfxStatErrBadHandle;
    TestHost* host = TestHost::Current();
    *out = host != nullptr ? host->Threads() : 1;
    return kOfxStatOK;
}

OfxStatus ThreadIndex(unsigned int* out)
{
    if (out == nullptr) return kOfxStatErrBadHandle;
    *out = tThreadIndex;
    return kOfxStatOK;
}

// The thread that called MultiThread does not count as spawned while it runs index 0, unless it is
// a worker of an outer call.
int IsSpawnedThread()
{
    return tSpawned ? 1 : 0;
}

// The mutex can start out locked by the calling thread. With a lockCount of 2 that thread must
// unlock it twice before another can enter. It has to be recursive, or the second lock would block
// the thread on itself.
OfxStatus MutexCreate(OfxMutexHandle* out, int lockCount)
{
    if (out == nullptr) return kOfxStatErrBadHandle;
    auto* mutex = new std::recursive_mutex;
    for (int i = 0; i < lockCount; ++i) mutex->lock();
    *out = reinterpret_cast<OfxMutexHandle>(mutex);
    return kOfxStatOK;
}

std::recursive_mutex* MutexOf(OfxMutexHandle handle)
{
    return reinterpret_cast<std::recursive_mutex*>(handle);
}

OfxStatus MutexDestroy(OfxMutexHandle mutex)
{
    if (mutex == nullptr) return kOfxStatErrBadHandle;
    delete MutexOf(mutex);
    return kOfxStatOK;
}

OfxStatus MutexLock(OfxMutexHandle mutex)
{
    if (mutex == nullptr) return kOfxStatErrBadHandle;
    MutexOf(mutex)->lock();
    return kOfxStatOK;
}

OfxStatus MutexUnLock(OfxMutexHandle mutex)
{
    if (mutex == nullptr) return kOfxStatErrBadHandle;
    MutexOf(mutex)->unlock();
    return kOfxStatOK;
}

// Fails at once instead of waiting when another thread holds the mutex. The thread that already
// holds it can take it again, and then owes one more unlock.
OfxStatus MutexTryLock(OfxMutexHandle mutex)
{
    if (mutex == nullptr) return kOfxStatErrBadHandle;
    return MutexOf(mutex)->try_lock() ? kOfxStatOK : kOfxStatFailed;
}

const OfxMultiThreadSuiteV1 kMultiThread{
    MultiThread, NumCPUs, ThreadIndex, IsSpawnedThread, MutexCreate, MutexDestroy, MutexLock, MutexUnLock, MutexTryLock,
};

// ---- memory and message suites ----

OfxStatus MemoryAlloc(void*, size_t bytes, void** out)
{
    if (out == nullptr) return kOfxStatErrBadHandle;
    *out = std::malloc(bytes == 0 ? 1 : bytes);
    // As in ImageMemoryAlloc, the one-byte minimum keeps an empty request from looking like a
    // failed one.
    return *out != nullptr ? kOfxStatOK : kOfxStatErrMemory;
}

OfxStatus MemoryFree(void* data)
{
    std::free(data);
    return kOfxStatOK;
}

const OfxMemorySuiteV1 kMemory{MemoryAlloc, MemoryFree};

OfxStatus Message(void*, const char* type, const char*, const char* format, ...)
{
    if (type == nullptr || format == nullptr) return kOfxStatErrBadHandle;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 1023 characters, as vsnprintf keeps the last byte for the
    // terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Type "x" with format "%d rows" and the argument 3 is posted as "x: 3 rows". With no current
    // host the message is dropped, yet the call succeeds.
    if (TestHost* host = TestHost::Current()) host->Post(std::string(type) + ": " + text);
    return kOfxStatOK;
}

const OfxMessageSuiteV1 kMessage{Message};

}  // namespace

// The tables are constants with static storage, so the pointers handed out here stay valid for the
// whole run and are not to be freed.
const OfxImageEffectSuiteV1* ImageEffectSuite() { return &kImageEffect; }
const OfxParameterSuiteV1* ParameterSuite() { return &kParameter; }
const OfxMultiThreadSuiteV1* MultiThreadSuite() { return &kMultiThread; }
const OfxMemorySuiteV1* MemorySuite() { return &kMemory; }
const OfxMessageSuiteV1* MessageSuite() { return &kMessage; }

}  // namespace ofxhost

// Our declarations of the OpenFX image-effect interface (API 1.x), in the
// standard's own names: the plain types, status codes, the plug-in and host
// records, the suites this effect uses, and the action, property and value
// strings it reads or writes. Both the plug-in and our test host include this
// one header, so the two sides cannot disagree about a member order.
//
// Handles are pointers to distinct incomplete structs; only their size
// crosses the boundary. Every function pointer uses the platform's default C
// calling convention.
#pragma once

#include <cstddef>

extern "C" {

typedef int OfxStatus;
// A frame position held as a double, so times between two frames can be expressed.
typedef double OfxTime;

// Since each handle has its own struct type, the compiler rejects a clip passed where an effect is
// expected. The plug-in can't look inside a handle; it hands it back to the suites.
typedef struct OfxPropertySetStruct* OfxPropertySetHandle;
typedef struct OfxImageEffectStruct* OfxImageEffectHandle;
typedef struct OfxImageClipStruct* OfxImageClipHandle;
typedef struct OfxParamSetStruct* OfxParamSetHandle;
typedef struct OfxParamStruct* OfxParamHandle;
typedef struct OfxMutex* OfxMutexHandle;
typedef struct OfxImageMemoryStruct* OfxImageMemoryHandle;

// Whole-pixel rectangle, half open: x2 and y2 lie just past the last pixel. (0, 0, 1920, 1080)
// covers columns 0 to 1919, and the width is x2 - x1.
struct OfxRectI {
    int x1, y1, x2, y2;
};
// Used for regions in canonical coordinates, where edges may fall between pixels.
struct OfxRectD {
    double x1, y1, x2, y2;
};
struct OfxPointD {
    double x, y;
};
struct OfxRangeD {
    double min, max;
};

// fetchSuite takes the record's own `host` handle as its first argument and returns null for a
// suite or version the host lacks. The result is untyped, so name, version and the struct it is
// cast to must match; the compiler checks none of this.
struct OfxHost {
    OfxPropertySetHandle host;
    const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
};

// A function type, not a pointer type, which is why OfxPlugin holds a pointer to it. `handle` is
// untyped because its meaning depends on the action: a descriptor for describe, an instance for
// render.
typedef OfxStatus(OfxPluginEntryPoint)(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                       OfxPropertySetHandle outArgs);

// Read by the host through member offsets, so order and types are fixed. The record and its
// strings must stay alive while the host has the binary loaded.
struct OfxPlugin {
    const char* pluginApi;
    int apiVersion;
    const char* pluginIdentifier;
    unsigned int pluginVersionMajor;
    unsigned int pluginVersionMinor;
    // Called before the first action reaches mainEntry, so the load action can already use the
    // host.
    void (*setHost)(OfxHost* host);
    OfxPluginEntryPoint* mainEntry;
};

// A table filled in by the host: moving or dropping a member makes later calls land on the wrong
// function. The int in the single-value calls is the element's index; in the N calls it is the
// number of elements in the array. Reading the project size with index 1 gives its height.
struct OfxPropertySuiteV1 {
    OfxStatus (*propSetPointer)(OfxPropertySetHandle, const char*, int, void*);
    OfxStatus (*propSetString)(OfxPropertySetHandle, const char*, int, const char*);
    OfxStatus (*propSetDouble)(OfxPropertySetHandle, const char*, int, double);
    OfxStatus (*propSetInt)(OfxPropertySetHandle, const char*, int, int);
    OfxStatus (*propSetPointerN)(OfxPropertySetHandle, const char*, int, void* const*);
    OfxStatus (*propSetStringN)(OfxPropertySetHandle, const char*, int, const char* const*);
    OfxStatus (*propSetDoubleN)(OfxPropertySetHandle, const char*, int, const double*);
    OfxStatus (*propSetIntN)(OfxPropertySetHandle, const char*, int, const int*);
    OfxStatus (*propGetPointer)(OfxPropertySetHandle, const char*, int, void**);
    // Hands out a pointer to the host's own string: don't free it, and copy the text if it is to
    // be kept.
    OfxStatus (*propGetString)(OfxPropertySetHandle, const char*, int, char**);
    OfxStatus (*propGetDouble)(OfxPropertySetHandle, const char*, int, double*);
    OfxStatus (*propGetInt)(OfxPropertySetHandle, const char*, int, int*);
    OfxStatus (*propGetPointerN)(OfxPropertySetHandle, const char*, int, void**);
    OfxStatus (*propGetStringN)(OfxPropertySetHandle, const char*, int, char**);
    OfxStatus (*propGetDoubleN)(OfxPropertySetHandle, const char*, int, double*);
    OfxStatus (*propGetIntN)(OfxPropertySetHandle, const char*, int, int*);
    OfxStatus (*propReset)(OfxPropertySetHandle, const char*);
    // Gives the number of elements a property holds, for those whose length varies.
    OfxStatus (*propGetDimension)(OfxPropertySetHandle, const char*, int*);
};

// Clips are defined on a descriptor while describing and looked up by the same name on an
// instance. The property sets these calls return belong to the host.
struct OfxImageEffectSuiteV1 {
    OfxStatus (*getPropertySet)(OfxImageEffectHandle, OfxPropertySetHandle*);
    OfxStatus (*getParamSet)(OfxImageEffectHandle, OfxParamSetHandle*);
    OfxStatus (*clipDefine)(OfxImageEffectHandle, const char*, OfxPropertySetHandle*);
    OfxStatus (*clipGetHandle)(OfxImageEffectHandle, const char*, OfxImageClipHandle*, OfxPropertySetHandle*);
    OfxStatus (*clipGetPropertySet)(OfxImageClipHandle, OfxPropertySetHandle*);
    // Success hands over an image property set that must be given back through clipReleaseImage;
    // its pixel pointer is invalid after that. The region is in canonical coordinates and may be
    // null to leave the choice to the host.
    OfxStatus (*clipGetImage)(OfxImageClipHandle, OfxTime, const OfxRectD*, OfxPropertySetHandle*);
    OfxStatus (*clipReleaseImage)(OfxPropertySetHandle);
    OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle, OfxTime, OfxRectD*);
    // Returns a plain flag, not an OfxStatus: nonzero means stop. Comparing it with kOfxStatOK
    // would read as a status check but mean something else.
    int (*abort)(OfxImageEffectHandle);
    // Allocation gives a handle, not an address. The order is alloc, lock to get the pointer,
    // unlock, then free.
    OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle, size_t, OfxImageMemoryHandle*);
    OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle);
    OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle, void**);
    OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle);
};

// Definition calls work on a descriptor's parameter set, value calls on the handles of an
// instance's parameters.
struct OfxParameterSuiteV1 {
    OfxStatus (*paramDefine)(OfxParamSetHandle, const char*, const char*, OfxPropertySetHandle*);
    OfxStatus (*paramGetHandle)(OfxParamSetHandle, const char*, OfxParamHandle*, OfxPropertySetHandle*);
    OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle, OfxPropertySetHandle*);
    OfxStatus (*paramGetPropertySet)(OfxParamHandle, OfxPropertySetHandle*);
    // The variadic part takes one pointer per component, of the parameter's exact type: a 2D
    // double needs two double pointers, as in CreateInstance. The compiler can't catch a wrong
    // count or type, and the host would then write through a bad address.
    OfxStatus (*paramGetValue)(OfxParamHandle, ...);
    OfxStatus (*paramGetValueAtTime)(OfxParamHandle, OfxTime, ...);
    OfxStatus (*paramGetDerivative)(OfxParamHandle, OfxTime, ...);
    OfxStatus (*paramGetIntegral)(OfxParamHandle, OfxTime, OfxTime, ...);
    // Takes values where the getters take pointers. Nothing converts an int argument to double
    // here, so pass 0.0 and not 0 for a double parameter.
    OfxStatus (*paramSetValue)(OfxParamHandle, ...);
    OfxStatus (*paramSetValueAtTime)(OfxParamHandle, OfxTime, ...);
    OfxStatus (*paramGetNumKeys)(OfxParamHandle, unsigned int*);
    OfxStatus (*paramGetKeyTime)(OfxParamHandle, unsigned int, OfxTime*);
    // The int is a search direction: negative for a key before the time, zero for one at it,
    // positive for one after it.
    OfxStatus (*paramGetKeyIndex)(OfxParamHandle, OfxTime, int, int*);
    OfxStatus (*paramDeleteKey)(OfxParamHandle, OfxTime);
    OfxStatus (*paramDeleteAllKeys)(OfxParamHandle);
    // The destination comes first, then the source; the time is an offset for the copied keys, and
    // a null range copies them all.
    OfxStatus (*paramCopy)(OfxParamHandle, OfxParamHandle, OfxTime, const OfxRangeD*);
    // Begin and end must be paired; the host groups the changes between them as one named edit.
    OfxStatus (*paramEditBegin)(OfxParamSetHandle, const char*);
    OfxStatus (*paramEditEnd)(OfxParamSetHandle);
};

// Runs at the same time on several threads with the same customArg, so anything shared through it
// needs its own synchronisation. threadIndex runs from 0 to threadMax - 1.
typedef void(OfxThreadFunctionV1)(unsigned int threadIndex, unsigned int threadMax, void* customArg);

struct OfxMultiThreadSuiteV1 {
    // Returns after every spawned call has returned. ForEachBand depends on this: its job lives on
    // the stack, and it reads the job's failure straight after the call.
    OfxStatus (*multiThread)(OfxThreadFunctionV1* func, unsigned int nThreads, void* customArg);
    OfxStatus (*multiThreadNumCPUs)(unsigned int*);
    OfxStatus (*multiThreadIndex)(unsigned int*);
    int (*multiThreadIsSpawnedThread)(void);
    // The int is the initial lock count: 0 creates the mutex unlocked.
    OfxStatus (*mutexCreate)(OfxMutexHandle*, int);
    OfxStatus (*mutexDestroy)(OfxMutexHandle);
    OfxStatus (*mutexLock)(OfxMutexHandle);
    OfxStatus (*mutexUnLock)(OfxMutexHandle);
    OfxStatus (*mutexTryLock)(OfxMutexHandle);
};

struct OfxMemorySuiteV1 {
    OfxStatus (*memoryAlloc)(void* handle, size_t nBytes, void** allocatedData);
    OfxStatus (*memoryFree)(void* allocatedData);
};

// `format` is a printf-style string, so the arguments after it must match its specifiers; pass
// outside text through "%s", not as the format.
struct OfxMessageSuiteV1 {
    OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
};

}  // extern "C"

// Status codes.
inline constexpr OfxStatus kOfxStatOK = 0;
// The action failed but the plug-in can still be used, whereas the fatal code below tells the host
// that it can't.
inline constexpr OfxStatus kOfxStatFailed = 1;
inline constexpr OfxStatus kOfxStatErrFatal = 2;
inline constexpr OfxStatus kOfxStatErrUnknown = 3;
inline constexpr OfxStatus kOfxStatErrMissingHostFeature = 4;
inline constexpr OfxStatus kOfxStatErrUnsupported = 5;
inline constexpr OfxStatus kOfxStatErrExists = 6;
inline constexpr OfxStatus kOfxStatErrFormat = 7;
inline constexpr OfxStatus kOfxStatErrMemory = 8;
inline constexpr OfxStatus kOfxStatErrBadHandle = 9;
inline constexpr OfxStatus kOfxStatErrBadIndex = 10;
inline constexpr OfxStatus kOfxStatErrValue = 11;
inline constexpr OfxStatus kOfxStatReplyYes = 12;
inline constexpr OfxStatus kOfxStatReplyNo = 13;
// The reply codes answer an action and are not errors, yet they are nonzero: a test for kOfxStatOK
// alone takes them for failures.
inline constexpr OfxStatus kOfxStatReplyDefault = 14;
inline constexpr OfxStatus kOfxStatErrImageFormat = 1000;

// Plug-in API and suites.
inline constexpr const char* kOfxImageEffectPluginApi = "OfxImageEffectPluginAPI";
// The version of the plug-in API, separate from the suite version passed to fetchSuite.
inline constexpr int kOfxImageEffectPluginApiVersion = 1;
// The host matches suites, actions and properties by the text of these strings. A misspelt value
// still compiles and shows up at run time as a missing suite or an unknown property.
inline constexpr const char* kOfxPropertySuite = "OfxPropertySuite";
inline constexpr const char* kOfxImageEffectSuite = "OfxImageEffectSuite";
inline constexpr const char* kOfxParameterSuite = "OfxParameterSuite";
inline constexpr const char* kOfxMultiThreadSuite = "OfxMultiThreadSuite";
inline constexpr const char* kOfxMemorySuite = "OfxMemorySuite";
inline constexpr const char* kOfxMessageSuite = "OfxMessageSuite";

// Actions.
inline constexpr const char* kOfxActionLoad = "OfxActionLoad";
inline constexpr const char* kOfxActionUnload = "OfxActionUnload";
inline constexpr const char* kOfxActionDescribe = "OfxActionDescribe";
inline constexpr const char* kOfxActionCreateInstance = "OfxActionCreateInstance";
inline constexpr const char* kOfxActionDestroyInstance = "OfxActionDestroyInstance";
// Follows the plain describe action and comes once for each context the host wants, so clips and
// parameters can differ between contexts.
inline constexpr const char* kOfxImageEffectActionDescribeInContext = "OfxImageEffectActionDescribeInContext";
inline constexpr const char* kOfxImageEffectActionGetRegionOfDefinition = "OfxImageEffectActionGetRegionOfDefinition";
inline constexpr const char* kOfxImageEffectActionGetRegionsOfInterest = "OfxImageEffectActionGetRegionsOfInterest";
inline constexpr const char* kOfxImageEffectActionRender = "OfxImageEffectActionRender";
inline constexpr const char* kOfxImageEffectActionBeginSequenceRender = "OfxImageEffectActionBeginSequenceRender";
inline constexpr const char* kOfxImageEffectActionEndSequenceRender = "OfxImageEffectActionEndSequenceRender";
inline constexpr const char* kOfxImageEffectActionIsIdentity = "OfxImageEffectActionIsIdentity";
inline constexpr const char* kOfxImageEffectActionGetClipPreferences = "OfxImageEffectActionGetClipPreferences";

// Properties of objects in general.
inline constexpr const char* kOfxPropName = "OfxPropName";
inline constexpr const char* kOfxPropLabel = "OfxPropLabel";
inline constexpr const char* kOfxPropShortLabel = "OfxPropShortLabel";
inline constexpr const char* kOfxPropLongLabel = "OfxPropLongLabel";
inline constexpr const char* kOfxPropType = "OfxPropType";
inline constexpr const char* kOfxPropTime = "OfxPropTime";
inline constexpr const char* kOfxPropPluginDescription = "OfxPropPluginDescription";
// A pointer slot the host keeps for the effect on each instance; what it points to is the effect's
// to free.
inline constexpr const char* kOfxPropInstanceData = "OfxPropInstanceData";

// Effect descriptor and instance.
inline constexpr const char* kOfxImageEffectPluginPropGrouping = "OfxImageEffectPluginPropGrouping";
inline constexpr const char* kOfxImageEffectPropSupportedContexts = "OfxImageEffectPropSupportedContexts";
inline constexpr const char* kOfxImageEffectPropSupportedPixelDepths = "OfxImageEffectPropSupportedPixelDepths";
inline constexpr const char* kOfxImageEffectPropSupportsMultiResolution = "OfxImageEffectPropSupportsMultiResolution";
inline constexpr const char* kOfxImageEffectPropSupportsTiles = "OfxImageEffectPropSupportsTiles";
inline constexpr const char* kOfxImageEffectPropTemporalClipAccess = "OfxImageEffectPropTemporalClipAccess";
inline constexpr const char* kOfxImageEffectPluginRenderThreadSafety = "OfxImageEffectPluginRenderThreadSafety";
// A value for the property above, not a property name; it allows renders of one instance to run at
// the same time.
inline constexpr const char* kOfxImageEffectRenderFullySafe = "OfxImageEffectRenderFullySafe";
inline constexpr const char* kOfxImageEffectPluginPropHostFrameThreading = "OfxImageEffectPluginPropHostFrameThreading";
inline constexpr const char* kOfxImageEffectPluginPropSingleInstance = "OfxImageEffectPluginPropSingleInstance";
// The string has no "Supports", unlike the constant's name. Aligning the two would name a property
// that hosts don't know.
inline constexpr const char* kOfxImageEffectPropSupportsMultipleClipDepths = "OfxImageEffectPropMultipleClipDepths";
inline constexpr const char* kOfxImageEffectPropSupportsMultipleClipPARs = "OfxImageEffectPropSupportsMultipleClipPARs";
inline constexpr const char* kOfxImageEffectPropContext = "OfxImageEffectPropContext";
inline constexpr const char* kOfxImageEffectContextFilter = "OfxImageEffectContextFilter";
inline constexpr const char* kOfxImageEffectContextGeneral = "OfxImageEffectContextGeneral";
// Two doubles in canonical coordinates, width at index 0 and height at index 1.
inline constexpr const char* kOfxImageEffectPropProjectSize = "OfxImageEffectPropProjectSize";
inline constexpr const char* kOfxImageEffectPropProjectOffset = "OfxImageEffectPropProjectOffset";

// Clips and images.
inline constexpr const char* kOfxImageEffectSimpleSourceClipName = "Source";
inline constexpr const char* kOfxImageEffectOutputClipName = "Output";
inline constexpr const char* kOfxImageEffectPropSupportedComponents = "OfxImageEffectPropSupportedComponents";
inline constexpr const char* kOfxImageClipPropOptional = "OfxImageClipPropOptional";
inline constexpr const char* kOfxImageEffectPropPixelDepth = "OfxImageEffectPropPixelDepth";
inline constexpr const char* kOfxImageEffectPropComponents = "OfxImageEffectPropComponents";
inline constexpr const char* kOfxImageComponentRGBA = "OfxImageComponentRGBA";
inline constexpr const char* kOfxBitDepthByte = "OfxBitDepthByte";
inline constexpr const char* kOfxBitDepthShort = "OfxBitDepthShort";
inline constexpr const char* kOfxBitDepthFloat = "OfxBitDepthFloat";
// Address of the pixel at the bounds' (x1, y1), the bottom-left one, and not of pixel (0, 0).
inline constexpr const char* kOfxImagePropData = "OfxImagePropData";
inline constexpr const char* kOfxImagePropBounds = "OfxImagePropBounds";
inline constexpr const char* kOfxImagePropRegionOfDefinition = "OfxImagePropRegionOfDefinition";
// Bytes from one row to the next one up. It may exceed the width times the pixel size, and may be
// negative when rows are stored top down, so it has to stay signed in address arithmetic.
inline constexpr const char* kOfxImagePropRowBytes = "OfxImagePropRowBytes";
inline constexpr const char* kOfxImagePropPixelAspectRatio = "OfxImagePropPixelAspectRatio";
inline constexpr const char* kOfxImageEffectPropPreMultiplication = "OfxImageEffectPropPreMultiplication";
inline constexpr const char* kOfxImageOpaque = "OfxImageOpaque";
inline constexpr const char* kOfxImagePreMultiplied = "OfxImageAlphaPremultiplied";
inline constexpr const char* kOfxImageUnPreMultiplied = "OfxImageAlphaUnPremultiplied";
// A prefix: the clip's name is appended, giving "OfxImageClipPropComponents_Output" for the Output
// clip. The depth and region-of-interest names ending in an underscore work the same way.
inline constexpr const char* kOfxImageClipPropComponents_ = "OfxImageClipPropComponents_";
inline constexpr const char* kOfxImageClipPropDepth_ = "OfxImageClipPropDepth_";
// A region of definition reaching this far is infinite on that side.
inline constexpr int kOfxFlagInfiniteMin = -2147483647 - 1;
// Check for these two before doing arithmetic on a region: the width from the minimum to the
// maximum overflows an int.
inline constexpr int kOfxFlagInfiniteMax = 2147483647;

// Action arguments.
inline constexpr const char* kOfxImageEffectPropRenderScale = "OfxImageEffectPropRenderScale";
// Four ints in pixels at the render scale, whereas the regions of definition and interest below
// are four doubles in canonical coordinates.
inline constexpr const char* kOfxImageEffectPropRenderWindow = "OfxImageEffectPropRenderWindow";
inline constexpr const char* kOfxImageEffectPropRegionOfDefinition = "OfxImageEffectPropRegionOfDefinition";
inline constexpr const char* kOfxImageEffectPropRegionOfInterest = "OfxImageEffectPropRegionOfInterest";
inline constexpr const char* kOfxImageClipPropRoI_ = "OfxImageClipPropRoI_";

// Parameters.
inline constexpr const char* kOfxParamTypeDouble = "OfxParamTypeDouble";
inline constexpr const char* kOfxParamTypeDouble2D = "OfxParamTypeDouble2D";
// A choice's value is the zero-based index of its option, so reordering options changes what a
// stored value means.
inline constexpr const char* kOfxParamTypeChoice = "OfxParamTypeChoice";
inline constexpr const char* kOfxParamTypeGroup = "OfxParamTypeGroup";
inline constexpr const char* kOfxParamPropDefault = "OfxParamPropDefault";
// Min and max bound the value itself; the display pair sets just the range of the host's slider.
inline constexpr const char* kOfxParamPropMin = "OfxParamPropMin";
inline constexpr const char* kOfxParamPropMax = "OfxParamPropMax";
inline constexpr const char* kOfxParamPropDisplayMin = "OfxParamPropDisplayMin";
inline constexpr const char* kOfxParamPropDisplayMax = "OfxParamPropDisplayMax";
inline constexpr const char* kOfxParamPropDigits = "OfxParamPropDigits";
inline constexpr const char* kOfxParamPropIncrement = "OfxParamPropIncrement";
inline constexpr const char* kOfxParamPropAnimates = "OfxParamPropAnimates";
// Holds the name of the group parameter this one sits under.
inline constexpr const char* kOfxParamPropParent = "OfxParamPropParent";
inline constexpr const char* kOfxParamPropScriptName = "OfxParamPropScriptName";
inline constexpr const char* kOfxParamPropChoiceOption = "OfxParamPropChoiceOption";
inline constexpr const char* kOfxParamPropDoubleType = "OfxParamPropDoubleType";
inline constexpr const char* kOfxParamDoubleTypePlain = "OfxParamDoubleTypePlain";
inline constexpr const char* kOfxParamDoubleTypeAngle = "OfxParamDoubleTypeAngle";
inline constexpr const char* kOfxParamDoubleTypeXYAbsolute = "OfxParamDoubleTypeXYAbsolute";
inline constexpr const char* kOfxParamPropDefaultCoordinateSystem = "OfxParamPropDefaultCoordinateSystem";
// Under this system a default of (0.5, 0.5) is the project's centre, whatever its size.
// CreateInstance reads the property back to learn whether the host took it.
inline constexpr const char* kOfxParamCoordinatesNormalised = "OfxParamCoordinatesNormalised";
inline constexpr const char* kOfxParamPropHint = "OfxParamPropHint";
// Its value string starts with the k, unlike its neighbours'.
inline constexpr const char* kOfxParamPropUseHostOverlayHandle = "kOfxParamPropUseHostOverlayHandle";

// Messages.
inline constexpr const char* kOfxMessageError = "OfxMessageError";

// Where the shared library's entry points are declared for export.
#if defined(_WIN32)
#define OFX_EXPORT extern "C" __declspec(dllexport)
#else
// Keeps the symbol visible even when the library is built with hidden visibility; C linkage leaves
// the name unmangled, so the host can look it up.
#define OFX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

/*
 * Loads a plug-in binary, takes its first plug-in through load, describe, describe in context and
 * instance creation, and then sends it actions on request. Render, IsIdentity and ClipPreferences
 * each attach images and properties to the instance's clips with PrepareClips, call the plug-in
 * through Action and detach the images with ReleaseClips. While an action runs, the plug-in calls
 * back through the suites into GetImage, ReleaseImage, Abort and Post, where the configured faults
 * can make a fetch fail or request an abort. Those callbacks find the host through gCurrent, which
 * the constructor sets before the plug-in's first action and the destructor clears after the last.
 */
#include "ofxhost/TestHost.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "ofxhost/Suites.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace ofxhost {
namespace {

// Holds the host constructed last. It is atomic because plug-in threads may read it through the
// suites.
std::atomic<TestHost*> gCurrent{nullptr};

using GetNumberOfPlugins = int (*)();
using GetPlugin = OfxPlugin* (*)(int);

// The callback a plug-in gets in OfxHost. The property handle is only tested for null; the suite
// comes from the current host, so a fetch without one yields null.
const void* FetchSuiteEntry(OfxPropertySetHandle host, const char* name, int version)
{
    TestHost* current = TestHost::Current();
    if (host == nullptr || name == nullptr || current == nullptr) return nullptr;
    return current->FetchSuite(name, version);
}

// The project a new instance sees; normalised parameter defaults scale to it.
constexpr double kProjectWidth = 1920.0;
constexpr double kProjectHeight = 1080.0;
constexpr double kProjectOffsetX = 0.0;
constexpr double kProjectOffsetY = 0.0;

// The windows a host renders `window` in.
std::vector<OfxRectI> SplitWindow(const OfxRectI& window, Split split)
{
    // In 64 bits: a fuzzed window may span the whole int range.
    std::vector<OfxRectI> parts;
    // Widening one operand first makes the subtraction 64-bit. From -2000000000 to 2000000000 the
    // width is 4000000000, which an int cannot hold.
    const std::int64_t width = std::int64_t{window.x2} - window.x1;
    const std::int64_t height = std::int64_t{window.y2} - window.y1;
    // An empty or inverted window is passed on unsplit, so the plug-in still gets one render call
    // with it instead of none.
    if (split == Split::Whole || width <= 0 || height <= 0) return {window};
    if (split == Split::Rows) {
        // y + 1 cannot overflow, since y is below window.y2.
        for (int y = window.y1; y < window.y2; ++y) parts.push_back({window.x1, y, window.x2, y + 1});
        return parts;
    }
    // Gives the k-th of five tile edges. An origin of 0 and a size of 10 give 0, 2, 5, 7 and 10.
    // Neighbouring tiles use the same edge value, so they neither overlap nor leave a gap, and k =
    // 4 lands exactly on the far side.
    const auto at = [](int origin, std::int64_t size, int k) { return static_cast<int>(origin + size * k / 4); };
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            const OfxRectI tile{at(window.x1, width, i), at(window.y1, height, j), at(window.x1, width, i + 1),
                                at(window.y1, height, j + 1)};
            // Sides shorter than 4 make some edges coincide: a width of 2 gives 0, 0, 1, 1 and 2,
            // so two of the four columns are empty and are left out.
            if (tile.x1 < tile.x2 && tile.y1 < tile.y2) parts.push_back(tile);
        }
    }
    return parts;
}

}  // namespace

// Gives faults for a host that refuses one named property and, beyond that, whatever KnowsProperty
// does not list.
Faults StrictHost()
{
    Faults faults;
    faults.refusedProperties = {kOfxParamPropDefaultCoordinateSystem};
    faults.refuseUnknownProperties = true;
    return faults;
}

bool TestHost::RefusesProperty(const char* name)
{
    // A name listed in refusedProperties is refused even if KnowsProperty accepts it. Unlisted
    // names are refused only when refuseUnknownProperties is set and KnowsProperty rejects them.
    if (faults_.refusedProperties.count(name) == 0 && (!faults_.refuseUnknownProperties || KnowsProperty(name))) {
        return false;
    }
    const std::lock_guard lock(refusedMutex_);
    // The names form a set, so one refused many times is recorded once.
    refused_.insert(name);
    return true;
}

// Returns a copy made under the lock, so the caller can go through it while further refusals are
// recorded.
std::set<std::string> TestHost::RefusedProperties()
{
    const std::lock_guard lock(refusedMutex_);
    return refused_;
}

bool KnowsProperty(const std::string& name)
{
    // Spelt out here rather than taken from the plug-in's declarations, so
    // that a misspelt name there is refused.
    static const std::set<std::string> kKnown{
        // Every object, the host, the effect and its instance.
        "OfxPropName", "OfxPropLabel", "OfxPropShortLabel", "OfxPropLongLabel", "OfxPropType", "OfxPropTime",
        "OfxPropAPIVersion", "OfxPropVersion", "OfxPropPluginDescription", "OfxPropInstanceData",
        "OfxPropChangeReason", "OfxPropIsInteractive", "OfxImageEffectHostPropIsBackground",
        "OfxImageEffectHostPropNativeOrigin", "OfxImageEffectPluginPropGrouping",
        "OfxImageEffectPluginRenderThreadSafety", "OfxImageEffectPluginPropHostFrameThreading",
        "OfxImageEffectPluginPropSingleInstance", "OfxImageEffectPropSupportedContexts",
        "OfxImageEffectPropSupportedPixelDepths", "OfxImageEffectPropSupportedComponents",
        "OfxImageEffectPropSupportsMultiResolution", "OfxImageEffectPropSupportsTiles",
        "OfxImageEffectPropTemporalClipAccess", "OfxImageEffectPropMultipleClipDepths",
        "OfxImageEffectPropSupportsMultipleClipPARs", "OfxImageEffectInstancePropSequentialRender",
        "OfxImageEffectPropContext", "OfxImageEffectPropProjectSize", "OfxImageEffectPropProjectExtent",
        "OfxImageEffectPropProjectOffset", "OfxImageEffectPropPixelAspectRatio", "OfxImageEffectPropFrameRate",
        "OfxImageEffectInstancePropEffectDuration",
        // Clips and images.
        "OfxImageClipPropOptional", "OfxImageClipPropIsMask", "OfxImageClipPropFieldExtraction",
        "OfxImageClipPropConnected", "OfxImageEffectPropPixelDepth", "OfxImageEffectPropComponents",
        "OfxImageClipPropUnmappedPixelDepth", "OfxImageClipPropUnmappedComponents",
        "OfxImageEffectPropPreMultiplication", "OfxImagePropPixelAspectRatio", "OfxImageEffectPropFrameRange",
        "OfxImageClipPropFieldOrder", "OfxImageClipPropContinuousSamples", "OfxImageEffectFrameVarying",
        "OfxImagePropData", "OfxImagePropBounds", "OfxImagePropRegionOfDefinition", "OfxImagePropRowBytes",
        "OfxImageEffectPropRenderScale", "OfxImagePropField", "OfxImagePropUniqueIdentifier",
        // Action arguments.
        "OfxImageEffectPropRegionOfDefinition", "OfxImageEffectPropRegionOfInterest",
        "OfxImageEffectPropRenderWindow", "OfxImageEffectPropFieldToRender", "OfxImageEffectPropFrameStep",
        "OfxImageEffectPropSequentialRenderStatus", "OfxImageEffectPropInteractiveRenderStatus",
        "OfxImageEffectPropRenderQualityDraft", "OfxImageEffectPropThumbnailRender",
        // Parameters.
        "OfxParamPropHint", "OfxParamPropScriptName", "OfxParamPropDefault", "OfxParamPropMin", "OfxParamPropMax",
        "OfxParamPropDisplayMin", "OfxParamPropDisplayMax", "OfxParamPropIncrement", "OfxParamPropDigits",
        "OfxParamPropAnimates", "OfxParamPropParent", "OfxParamPropChoiceOption", "OfxParamPropDoubleType",
        "OfxParamPropPageChild", "OfxPluginPropParamPageOrder"};
    for (const char* prefix : {"OfxImageClipPropComponents_", "OfxImageClipPropDepth_", "OfxImageClipPropPAR_",
                               "OfxImageClipPropRoI_"}) {
        // These names end in a clip's name, so only the prefix can be checked.
        // "OfxImageClipPropDepth_Source" is accepted, while the bare prefix
        // "OfxImageClipPropDepth_" is not, as no clip name follows.
        if (name.rfind(prefix, 0) == 0 && name.size() > std::string_view(prefix).size()) return true;
    }
    return kKnown.count(name) != 0;
}

// Owns the loaded library and the two entry points looked up in it. The pointers, and any plug-in
// obtained through them, may be used only while the library stays loaded.
struct TestHost::Binary {
    explicit Binary(const std::filesystem::path& path)
    {
#ifdef _WIN32
        handle = LoadLibraryW(path.wstring().c_str());
        if (handle == nullptr) throw std::runtime_error("cannot load " + path.string());
        count = reinterpret_cast<GetNumberOfPlugins>(
            reinterpret_cast<void*>(GetProcAddress(handle, "OfxGetNumberOfPlugins")));
        get = reinterpret_cast<GetPlugin>(reinterpret_cast<void*>(GetProcAddress(handle, "OfxGetPlugin")));
#else
        // Kept mapped after dlclose: a coverage-instrumented binary's counters
        // must outlive the host that loaded it (the fuzzer reads them later).
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        // dlerror describes the most recent failure, so it is read right here, before another dl
        // call can replace it.
        if (handle == nullptr) throw std::runtime_error("cannot load " + path.string() + ": " + dlerror());
        count = reinterpret_cast<GetNumberOfPlugins>(dlsym(handle, "OfxGetNumberOfPlugins"));
        get = reinterpret_cast<GetPlugin>(dlsym(handle, "OfxGetPlugin"));
#endif
        if (count == nullptr || get == nullptr) {
            // A constructor that throws does not run its own destructor, so the library has to be
            // closed by hand here.
            Close();
            throw std::runtime_error(path.string() + " lacks OfxGetNumberOfPlugins or OfxGetPlugin");
        }
    }
    ~Binary() { Close(); }
    void Close()
    {
#ifdef _WIN32
        if (handle != nullptr) FreeLibrary(handle);
#else
        if (handle != nullptr) dlclose(handle);
#endif
        // Clearing the handle makes a second Close harmless.
        handle = nullptr;
    }

#ifdef _WIN32
    HMODULE handle = nullptr;
#else
    void* handle = nullptr;
#endif
    GetNumberOfPlugins count = nullptr;
    GetPlugin get = nullptr;
};

// Returns null before the first host is set up and after a host is destroyed, so callers have to
// test the result.
TestHost* TestHost::Current()
{
    return gCurrent.load();
}

// Failing to load the binary or to find a plug-in throws. A plug-in that refuses an action does
// not: set-up stops there and setup_ keeps the status, so a test can examine it. A thread count of
// 0 becomes 1.
TestHost::TestHost(const std::filesystem::path& binary, Faults faults, unsigned threads)
    : binary_(std::make_unique<Binary>(binary)), faults_(std::move(faults)), threads_(threads < 1 ? 1 : threads)
{
    // The count is tested first, so a binary that reports no plug-ins is never asked for number 0.
    if (binary_->count() < 1 || (plugin_ = binary_->get(0)) == nullptr) {
        throw std::runtime_error(binary.string() + " holds no plug-in");
    }
    // Must come before setHost and the load action, because the plug-in may fetch suites from then
    // on and FetchSuiteEntry finds them through this pointer.
    gCurrent = this;
    hostProps_.SetString(kOfxPropName, {"net.rqvisual.ofxtesthost"});
    hostProps_.SetString(kOfxPropLabel, {"RQ OpenFX test host"});
    host_ = OfxHost{hostProps_.Handle(), FetchSuiteEntry};
    // ClipDefine copies this pointer into new clips and the suite's Abort follows it, so it must
    // be set before an effect is passed to the plug-in.
    for (Effect* effect : {&descriptor_, &contextDescriptor_, &instance_}) effect->host = this;

    plugin_->setHost(&host_);
    setup_.load = Action(kOfxActionLoad, nullptr, nullptr, nullptr);
    // Each step needs the one before it, so any status but kOfxStatOK ends the set-up here and
    // leaves the later actions unsent.
    if (setup_.load != kOfxStatOK) return;
    setup_.describe = Action(kOfxActionDescribe, &descriptor_, nullptr, nullptr);
    if (setup_.describe != kOfxStatOK) return;
    PropertySet inArgs;
    inArgs.SetString(kOfxImageEffectPropContext, {kOfxImageEffectContextFilter});
    // The context is given twice, in the action's arguments and on the descriptor, so the plug-in
    // can read it from either.
    contextDescriptor_.props.SetString(kOfxImageEffectPropContext, {kOfxImageEffectContextFilter});
    setup_.describeInContext = Action(kOfxImageEffectActionDescribeInContext, &contextDescriptor_, &inArgs, nullptr);
    if (setup_.describeInContext != kOfxStatOK) return;
    // The instance must have its clips and parameters before the create action, in which the
    // plug-in may look up their handles.
    CreateInstanceFrom(contextDescriptor_);
    setup_.createInstance = Action(kOfxActionCreateInstance, &instance_, nullptr, nullptr);
}

// Undoes only the steps that succeeded, with the instance destroyed before the plug-in is
// unloaded. The body runs before the members are destroyed, so the binary is still loaded for both
// actions.
TestHost::~TestHost()
{
    if (setup_.createInstance == kOfxStatOK) Action(kOfxActionDestroyInstance, &instance_, nullptr, nullptr);
    if (setup_.load == kOfxStatOK) Action(kOfxActionUnload, nullptr, nullptr, nullptr);
    // Frees images the plug-in fetched but did not release. ReleaseImage has already removed the
    // others from the set.
    for (PropertySet* image : images_) delete image;
    gCurrent = nullptr;
}

// Builds instance_ from what the plug-in defined while describing itself. Clips and parameters are
// new objects with copied properties, so changes to the instance leave the descriptor as it was.
void TestHost::CreateInstanceFrom(const Effect& descriptor)
{
    instance_.props.SetString(kOfxPropType, {"OfxTypeImageEffectInstance"});
    instance_.props.SetString(kOfxImageEffectPropContext, {kOfxImageEffectContextFilter});
    instance_.props.SetDouble(kOfxImageEffectPropProjectSize, {kProjectWidth, kProjectHeight});
    instance_.props.SetDouble(kOfxImageEffectPropProjectOffset, {kProjectOffsetX, kProjectOffsetY});
    for (const auto& [name, clip] : descriptor.clips) {
        auto copy = std::make_unique<Clip>();
        copy->host = this;
        copy->name = name;
        copy->props = clip->props;
        instance_.clips[name] = std::move(copy);
    }
    for (const std::string& name : descriptor.params.order) {
        // ParamDefine adds a name to the order and to the map together, so the lookup finds each
        // name in the order.
        const Param& defined = *descriptor.params.params.at(name);
        auto param = std::make_unique<Param>(Param{defined.type, defined.props, defined.values});
        if (const PropertyValues* defaults = param->props.Find(kOfxParamPropDefault)) {
            // Takes as many defaults as the parameter has values. A default that is too short, or
            // neither double nor int, leaves the remaining values as ParamDefine set them, at
            // zero.
            for (std::size_t i = 0; i < param->values.size(); ++i) {
                if (defaults->type == PropertyType::Double && i < defaults->doubles.size()) {
                    param->values[i] = defaults->doubles[i];
                } else if (defaults->type == PropertyType::Int && i < defaults->ints.size()) {
                    param->values[i] = defaults->ints[i];
                }
            }
        }
        const PropertyValues* system = param->props.Find(kOfxParamPropDefaultCoordinateSystem);
        // A normalised default is a fraction of the project size: {0.5, 0.5} becomes {960, 540}.
        // Only parameters with two values are scaled, and only the value changes; the default
        // property keeps the fraction.
        if (system != nullptr && !system->strings.empty() && system->strings[0] == kOfxParamCoordinatesNormalised &&
            param->values.size() == 2) {
            param->values[0] *= kProjectWidth;
            param->values[1] *= kProjectHeight;
        }
        instance_.params.order.push_back(name);
        instance_.params.params[name] = std::move(param);
    }
}

// The one place where the plug-in's main entry is called. Null stands for an effect or argument
// set that the action does not have.
OfxStatus TestHost::Action(const char* action, Effect* effect, PropertySet* inArgs, PropertySet* outArgs)
{
    return plugin_->mainEntry(action, effect != nullptr ? effect->Handle() : nullptr,
                              inArgs != nullptr ? inArgs->Handle() : nullptr,
                              outArgs != nullptr ? outArgs->Handle() : nullptr);
}

// Writes to the instance without telling the plug-in, which sees the new values when it next reads
// the parameter. An unknown name and a wrong number of values both throw std::out_of_range.
void TestHost::SetParam(const std::string& name, std::vector<double> values)
{
    Param& param = *instance_.params.params.at(name);
    if (values.size() != param.values.size()) throw std::out_of_range("wrong number of values for " + name);
    param.values = std::move(values);
}

// The missingSuite fault is tested first, so it hides a suite that would otherwise be offered.
// Versions other than 1 get null, as unknown names do. The name must not be null, which
// FetchSuiteEntry has checked.
const void* TestHost::FetchSuite(const char* name, int version) const
{
    if (name == faults_.missingSuite) return nullptr;
    const std::string suite = name;
    if (suite == kOfxPropertySuite && version == 1) return PropertySuite();
    if (suite == kOfxImageEffectSuite && version == 1) return ImageEffectSuite();
    if (suite == kOfxParameterSuite && version == 1) return ParameterSuite();
    if (suite == kOfxMultiThreadSuite && version == 1) return MultiThreadSuite();
    if (suite == kOfxMemorySuite && version == 1) return MemorySuite();
    if (suite == kOfxMessageSuite && version == 1) return MessageSuite();
    return nullptr;
}

// Wraps the clip's attached image in a new property set, which the host owns until ReleaseImage or
// the destructor deletes it. The pixels are not copied, so the data pointer is good only while the
// attached image lives.
OfxStatus TestHost::GetImage(Clip& clip, OfxPropertySetHandle* out)
{
    const auto fault = faults_.fetch.find(clip.name);
    // A failing fetch returns an error and leaves `out` alone, while an empty one succeeds with a
    // null handle. A clip with nothing attached, as after ReleaseClips, is answered like the empty
    // case.
    if (fault != faults_.fetch.end() && fault->second == FetchFault::Fails) return kOfxStatFailed;
    if ((fault != faults_.fetch.end() && fault->second == FetchFault::Empty) || clip.image == nullptr) {
        *out = nullptr;
        return kOfxStatOK;
    }
    const HostImage& image = *clip.image;
    auto props = std::make_unique<PropertySet>();
    props->SetString(kOfxPropType, {"OfxTypeImage"});
    props->SetPointer(kOfxImagePropData, const_cast<std::uint8_t*>(image.Data()));
    const OfxRectI& b = image.Bounds();
    // Only the region of definition is made infinite. The bounds still describe the pixels that
    // exist, so a plug-in must stay within them when reading.
    const OfxRectI r = clip.infiniteRod ? OfxRectI{kOfxFlagInfiniteMin, kOfxFlagInfiniteMin, kOfxFlagInfiniteMax,
                                                    kOfxFlagInfiniteMax}
                                        : image.RegionOfDefinition();
    props->SetInt(kOfxImagePropBounds, {b.x1, b.y1, b.x2, b.y2});
    props->SetInt(kOfxImagePropRegionOfDefinition, {r.x1, r.y1, r.x2, r.y2});
    props->SetInt(kOfxImagePropRowBytes, {static_cast<int>(image.RowBytes())});
    props->SetString(kOfxImageEffectPropPixelDepth, {image.Depth()});
    props->SetString(kOfxImageEffectPropComponents, {kOfxImageComponentRGBA});
    props->SetDouble(kOfxImagePropPixelAspectRatio, {clip.props.Has(kOfxImagePropPixelAspectRatio)
                                                         ? clip.props.Double(kOfxImagePropPixelAspectRatio)
                                                         : 1.0});
    // Fetches may come from several plug-in threads at once, so the set and the counter change
    // under the lock. The property set is filled beforehand, as no other thread can see it yet.
    const std::lock_guard lock(imagesMutex_);
    // Inserted before release() gives up ownership, so if the insertion throws, the unique_ptr
    // still frees the property set.
    images_.insert(props.get());
    *out = props.release()->Handle();
    ++fetched_;
    return kOfxStatOK;
}

OfxStatus TestHost::ReleaseImage(OfxPropertySetHandle image)
{
    const std::lock_guard lock(imagesMutex_);
    // Looking the handle up among the images still out means that an unknown or already released
    // one gets kOfxStatErrBadHandle and is not deleted twice.
    const auto found = images_.find(PropertySet::From(image));
    if (found == images_.end()) return kOfxStatErrBadHandle;
    delete *found;
    images_.erase(found);
    ++released_;
    return kOfxStatOK;
}

int TestHost::Abort()
{
    // Calls are numbered from 0. With abortFromCall at 2, the first two calls return 0 and the
    // third and later ones return 1; a negative value turns the fault off. Render does not restart
    // the count.
    const int call = abortCalls_++;
    return faults_.abortFromCall >= 0 && call >= faults_.abortFromCall ? 1 : 0;
}

// Gives each clip of the instance the properties, region and image for one request and returns the
// window to render, by default the whole output. The clips only borrow the images, so both must
// outlive the action, and ReleaseClips should follow.
OfxRectI TestHost::PrepareClips(const RenderRequest& request, HostImage& output)
{
    constexpr double kInfiniteMin = kOfxFlagInfiniteMin;
    constexpr double kInfiniteMax = kOfxFlagInfiniteMax;
    for (auto& [name, clip] : instance_.clips) {
        const bool isOutput = name == kOfxImageEffectOutputClipName;
        clip->props.SetString(kOfxImageEffectPropPixelDepth, {request.depth});
        clip->props.SetString(kOfxImageEffectPropComponents, {kOfxImageComponentRGBA});
        clip->props.SetDouble(kOfxImagePropPixelAspectRatio, {request.pixelAspect});
        clip->props.SetString(kOfxImageEffectPropPreMultiplication, {request.premultiplication});
        // The output clip stays finite even when the sources are declared infinite.
        clip->infiniteRod = !isOutput && request.infiniteSourceRod;
        clip->rod = clip->infiniteRod ? OfxRectD{kInfiniteMin, kInfiniteMin, kInfiniteMax, kInfiniteMax}
                                      : request.canonicalRod;
        // All clips other than the output share the one source image.
        clip->image = isOutput ? &output : request.source;
    }
    return request.window.value_or(output.Bounds());
}

// Without this the clips would keep pointers to images that may be gone, such as the local output
// in IsIdentity.
void TestHost::ReleaseClips()
{
    for (auto& [name, clip] : instance_.clips) clip->image = nullptr;
}

RenderResult TestHost::Render(const RenderRequest& request)
{
    // Checked up front, because the source's region of definition is read below.
    if (request.source == nullptr) throw std::invalid_argument("a render needs a source image");
    // This depth applies only to the output image created here. The clip properties still report
    // request.depth, so a test can make the two differ.
    const std::string outputDepth = request.outputImageDepth.empty() ? request.depth : request.outputImageDepth;
    const OfxRectI rod = request.source->RegionOfDefinition();
    RenderResult result;
    // When the caller supplies an image to reuse, the pixels go there and result.output stays
    // default-constructed.
    if (request.reuseOutput == nullptr) {
        result.output = HostImage(request.outputBounds.value_or(rod), rod, outputDepth, 0, false, request.outputFill);
    }
    // Refers either to the caller's image or to the one inside `result`, so `result` has to stay
    // in place until the clips are released.
    HostImage& output = request.reuseOutput != nullptr ? *request.reuseOutput : result.output;

    const OfxRectI window = PrepareClips(request, output);
    result.status = kOfxStatOK;
    for (const OfxRectI& part : SplitWindow(window, request.split)) {
        // Each part gets fresh arguments, so nothing the plug-in writes into them carries over to
        // the next part.
        PropertySet inArgs;
        inArgs.SetDouble(kOfxPropTime, {request.time});
        inArgs.SetDouble(kOfxImageEffectPropRenderScale, {request.scale, request.scale});
        inArgs.SetInt(kOfxImageEffectPropRenderWindow, {part.x1, part.y1, part.x2, part.y2});
        inArgs.SetString("OfxImageEffectPropFieldToRender", {"OfxFieldNone"});
        const OfxStatus status = Action(kOfxImageEffectActionRender, &instance_, &inArgs, nullptr);
        // The first failing part ends the render and gives its status to the whole result. Parts
        // already rendered keep their pixels, and the clips are still released below.
        if (status != kOfxStatOK) {
            result.status = status;
            break;
        }
    }
    ReleaseClips();
    return result;
}

// Asks about the whole window in one action, without applying request.split. The local output
// image only fills the output clip's place, as nothing is rendered into it.
IdentityAnswer TestHost::IsIdentity(const RenderRequest& request)
{
    HostImage output;
    const OfxRectI window = PrepareClips(request, output);
    PropertySet inArgs, outArgs;
    inArgs.SetDouble(kOfxPropTime, {request.time});
    inArgs.SetDouble(kOfxImageEffectPropRenderScale, {request.scale, request.scale});
    inArgs.SetInt(kOfxImageEffectPropRenderWindow, {window.x1, window.y1, window.x2, window.y2});
    inArgs.SetString("OfxImageEffectPropFieldToRender", {"OfxFieldNone"});
    IdentityAnswer answer;
    answer.status = Action(kOfxImageEffectActionIsIdentity, &instance_, &inArgs, &outArgs);
    // The clip name is taken only from a kOfxStatOK answer that contains one; otherwise
    // answer.clip keeps its initial value.
    if (answer.status == kOfxStatOK && outArgs.Has(kOfxPropName)) answer.clip = outArgs.String(kOfxPropName);
    ReleaseClips();
    return answer;
}

// The plug-in writes its choices straight into the caller's set. The window that PrepareClips
// returns is not needed, because this action takes no arguments.
OfxStatus TestHost::ClipPreferences(const RenderRequest& request, PropertySet& out)
{
    HostImage output;
    PrepareClips(request, output);
    const OfxStatus status = Action(kOfxImageEffectActionGetClipPreferences, &instance_, nullptr, &out);
    ReleaseClips();
    return status;
}

void TestHost::Post(std::string message)
{
    // imagesMutex_ guards the messages as well as the images, so Post must not be called by code
    // that already holds it.
    const std::lock_guard lock(imagesMutex_);
    messages_.push_back(std::move(message));
}

// Returns a copy taken under the lock, so messages posted later do not disturb the caller's list.
std::vector<std::string> TestHost::Messages()
{
    const std::lock_guard lock(imagesMutex_);
    return messages_;
}

}  // namespace ofxhost

// Our OpenFX test host: loads a plug-in binary, offers the property, image
// effect, parameter, multithread, memory and message suites, runs the
// actions, hands in images of any depth at any render scale, window and
// thread count, and injects faults, counting the images it hands out and
// gets back.
//
// One TestHost is live at a time: suites without a handle argument (the
// multithread suite) reach it through the process's current host.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ofx/OfxApi.h"
#include "ofxhost/HostImage.h"
#include "ofxhost/PropertySet.h"

namespace ofxhost {

class TestHost;

struct Param {
    std::string type;
    PropertySet props;
    std::vector<double> values;  // choices and integers as whole numbers
};

struct ParamSet {
    PropertySet props;
    std::map<std::string, std::unique_ptr<Param>> params;
    std::vector<std::string> order;  // as defined
};

struct Clip {
    TestHost* host = nullptr;
    std::string name;
    PropertySet props;
    const HostImage* image = nullptr;  // what clipGetImage hands out
    OfxRectD rod{};                    // canonical
    bool infiniteRod = false;          // images and rod say kOfxFlagInfinite* instead
};

struct Effect {
    TestHost* host = nullptr;
    PropertySet props;
    ParamSet params;
    std::map<std::string, std::unique_ptr<Clip>> clips;
    OfxImageEffectHandle Handle() { return reinterpret_cast<OfxImageEffectHandle>(this); }
};

enum class FetchFault { None, Fails, Empty };

struct Faults {
    std::string missingSuite;              // fetchSuite answers null for it
    // Names every property set refuses to store (kOfxStatErrUnknown), as a
    // host refuses what it does not know.
    std::set<std::string> refusedProperties;
    // Refuses, as well, every name outside the OpenFX 1.1 properties this
    // host knows (KnowsProperty), as a real host refuses a name it has never
    // heard of, misspelt ones included.
    bool refuseUnknownProperties = false;
    std::map<std::string, FetchFault> fetch;  // by clip name
    int abortFromCall = -1;                // abort() says yes from this 0-based call on
};

// A host that knows only the properties of OpenFX 1.1 and refuses any other:
// the anchor's normalised default (1.2) and the overlay handle among them.
Faults StrictHost();

// Whether the name is one of the OpenFX 1.1 properties an image effect host
// knows, per-clip names (OfxImageClipPropRoI_Source and the like) included.
bool KnowsProperty(const std::string& name);

// How the host splits a render window into render calls.
enum class Split { Whole, Tiles4x4, Rows };

struct RenderRequest {
    const HostImage* source = nullptr;  // at the render scale
    OfxRectD canonicalRod{};            // the Source's, at full size
    double scale = 1.0;                 // both axes
    std::optional<OfxRectI> window;     // none: the output's bounds
    std::optional<OfxRectI> outputBounds;  // none: the source image's region of definition
    std::string depth = kOfxBitDepthByte;  // the agreed depth of both clips
    std::string outputImageDepth;          // empty: the agreed depth
    double pixelAspect = 1.0;
    OfxTime time = 0.0;
    std::uint8_t outputFill = 0xCD;     // every output byte before the render
    HostImage* reuseOutput = nullptr;   // render into this image instead of a fresh one
    std::string premultiplication = kOfxImageUnPreMultiplied;  // the Source clip's
    Split split = Split::Whole;         // one call, or one per tile or row of the window
    bool infiniteSourceRod = false;     // the Source reports kOfxFlagInfinite* for its RoD
};

struct IdentityAnswer {
    OfxStatus status = kOfxStatFailed;
    std::string clip;  // OfxPropName, when the status is OK
};

struct RenderResult {
    OfxStatus status = kOfxStatFailed;
    HostImage output;  // empty when the request named an image to reuse
};

class TestHost {
public:
    // Loads the binary, hands the plug-in our host record and sends load,
    // describe, describe-in-context (Filter) and create-instance; throws
    // std::runtime_error when the binary or its entry points cannot be
    // found. The statuses are kept in Setup().
    explicit TestHost(const std::filesystem::path& binary, Faults faults = {}, unsigned threads = 1);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    struct SetupStatuses {
        OfxStatus load = kOfxStatFailed, describe = kOfxStatFailed, describeInContext = kOfxStatFailed,
                  createInstance = kOfxStatFailed;
    };
    const SetupStatuses& Setup() const { return setup_; }

    const OfxPlugin& Plugin() const { return *plugin_; }
    Effect& Descriptor() { return descriptor_; }
    Effect& ContextDescriptor() { return contextDescriptor_; }
    Effect& Instance() { return instance_; }

    OfxStatus Action(const char* action, Effect* effect, PropertySet* inArgs, PropertySet* outArgs);

    // Sets every value of a parameter of the instance; throws
    // std::out_of_range for a name the plug-in did not define.
    void SetParam(const std::string& name, std::vector<double> values);

    // Renders the request's window, split as it asks; the status is the first
    // that is not OK, or OK.
    RenderResult Render(const RenderRequest& request);
    // Asks whether rendering the request would hand back the Source.
    IdentityAnswer IsIdentity(const RenderRequest& request);
    // Asks for the clip preferences of the request's clips.
    OfxStatus ClipPreferences(const RenderRequest& request, PropertySet& out);

    // Whether a property set refuses to store `name`; each refused name is
    // remembered for RefusedProperties().
    bool RefusesProperty(const char* name);
    std::set<std::string> RefusedProperties();
    // Messages the plug-in posted through the message suite, "type: text".
    void Post(std::string message);
    std::vector<std::string> Messages();

    Faults& Fault() { return faults_; }
    unsigned Threads() const { return threads_; }
    void SetThreads(unsigned threads) { threads_ = threads < 1 ? 1 : threads; }

    // Images handed out by clipGetImage and given back by clipReleaseImage.
    int ImagesFetched() const { return fetched_; }
    int ImagesReleased() const { return released_; }
    // abort() calls so far.
    int AbortCalls() const { return abortCalls_; }

    // For the suites.
    static TestHost* Current();
    const void* FetchSuite(const char* name, int version) const;
    OfxStatus GetImage(Clip& clip, OfxPropertySetHandle* out);
    OfxStatus ReleaseImage(OfxPropertySetHandle image);
    int Abort();

private:
    void CreateInstanceFrom(const Effect& descriptor);
    // Points the clips at the request's images and properties; returns the window.
    OfxRectI PrepareClips(const RenderRequest& request, HostImage& output);
    void ReleaseClips();
    std::vector<std::string> messages_;
    std::mutex refusedMutex_;
    std::set<std::string> refused_;

    struct Binary;
    std::unique_ptr<Binary> binary_;
    OfxPlugin* plugin_ = nullptr;
    PropertySet hostProps_;
    OfxHost host_{};
    Faults faults_;
    unsigned threads_;
    SetupStatuses setup_;
    Effect descriptor_, contextDescriptor_, instance_;

    std::mutex imagesMutex_;
    std::set<PropertySet*> images_;
    std::atomic<int> fetched_{0}, released_{0}, abortCalls_{0};
};

}  // namespace ofxhost

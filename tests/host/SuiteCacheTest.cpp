// SuiteCache against a fake basic suite that logs every acquisition and release.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/SuiteCache.h"

namespace {

// What the fake host answers for one suite name and version.
struct Offer {
    SPErr result = 0;
    bool handsOutSuite = true;
};

// The basic suite's functions take no context, so the fake host they talk to
// is the one the running test installed.
struct FakeHost {
    std::map<std::pair<std::string, std::int32_t>, Offer> offers;  // missing: offered
    std::vector<std::string> log;
    int suiteStorage[8] = {};  // distinct addresses to hand out as suites
    std::map<std::pair<std::string, std::int32_t>, const void*> handedOut;
};
FakeHost* gHost = nullptr;

std::string Entry(const char* what, const char* name, std::int32_t version)
{
    return std::string(what) + " " + name + " " + std::to_string(version);
}

SPErr FakeAcquire(const char* name, std::int32_t version, const void** suite)
{
    gHost->log.push_back(Entry("acquire", name, version));
    const Offer offer = gHost->offers[{name, version}];
    if (offer.handsOutSuite) {
        const void*& handed = gHost->handedOut[{name, version}];
        if (handed == nullptr) {
            handed = &gHost->suiteStorage[gHost->handedOut.size() - 1];
        }
        *suite = handed;
    }
    return offer.result;
}

SPErr FakeRelease(const char* name, std::int32_t version)
{
    gHost->log.push_back(Entry("release", name, version));
    return 0;
}

class SuiteCacheTest : public testing::Test {
protected:
    void SetUp() override { gHost = &host; }
    void TearDown() override { gHost = nullptr; }

    // The int a call throws, or 0 when it throws nothing.
    template <class Call>
    static int ThrownInt(Call call)
    {
        try {
            call();
        } catch (int code) {
            return code;
        }
        return 0;
    }

    FakeHost host;
    SPBasicSuite basic{FakeAcquire, FakeRelease, {}};
};

TEST_F(SuiteCacheTest, NoBasicSuiteThrows516)
{
    EXPECT_EQ(ThrownInt([] { SuiteCache suites(nullptr); }), PF_Err_BAD_CALLBACK_PARAM);
}

TEST_F(SuiteCacheTest, AcquiresEachSuiteOnceAndReleasesItOnceUnderTheSameNameAndVersion)
{
    {
        SuiteCache suites(&basic);
        const auto* ansi = suites.Get<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1);
        const auto* iterate = suites.Get<PF_Iterate16Suite2>(kPFIterate16Suite, kPFIterate16SuiteVersion2);
        EXPECT_EQ(suites.Get<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1), ansi);
        // Same name, another version: another suite.
        const auto* other = suites.Get<PF_Iterate16Suite2>(kPFIterate16Suite, 1);
        EXPECT_NE(other, iterate);
        EXPECT_EQ(host.log.size(), 3u);
    }
    EXPECT_EQ(host.log, (std::vector<std::string>{
                            "acquire PF ANSI Suite 1", "acquire PF iterate16 Suite 2", "acquire PF iterate16 Suite 1",
                            "release PF iterate16 Suite 1", "release PF iterate16 Suite 2", "release PF ANSI Suite 1"}));
}

TEST_F(SuiteCacheTest, NothingAcquiredNothingReleased)
{
    { SuiteCache suites(&basic); }
    EXPECT_TRUE(host.log.empty());
}

// A refusal (error code, suite or not) and a suite that comes back null both
// throw 516; the failed one is never released, the ones held before still are.
struct FailedOffer {
    const char* what;
    Offer offer;
};

class SuiteCacheFailure : public SuiteCacheTest, public testing::WithParamInterface<FailedOffer> {};

TEST_P(SuiteCacheFailure, Throws516AndReleasesOnlyWhatItHeld)
{
    host.offers[{kPFIterate8Suite, kPFIterate8SuiteVersion2}] = GetParam().offer;
    const int thrown = ThrownInt([&] {
        SuiteCache suites(&basic);
        suites.Get<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1);
        suites.Get<PF_Iterate8Suite2>(kPFIterate8Suite, kPFIterate8SuiteVersion2);
        ADD_FAILURE() << "a failed suite was handed out";
    });
    EXPECT_EQ(thrown, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_EQ(host.log, (std::vector<std::string>{"acquire PF ANSI Suite 1", "acquire PF Iterate8 Suite 2",
                                                  "release PF ANSI Suite 1"}));
}

INSTANTIATE_TEST_SUITE_P(
    HostFailures, SuiteCacheFailure,
    testing::Values(FailedOffer{"RefusedWithoutSuite", {PF_Err_BAD_CALLBACK_PARAM, false}},
                    FailedOffer{"RefusedButSuiteWritten", {-1, true}},
                    FailedOffer{"SuccessButNullSuite", {0, false}}),
    [](const testing::TestParamInfo<FailedOffer>& info) { return std::string(info.param.what); });

TEST_F(SuiteCacheTest, ReleasesWhileAnotherExceptionPasses)
{
    EXPECT_THROW(
        {
            SuiteCache suites(&basic);
            suites.Get<PF_IterateFloatSuite1>(kPFIterateFloatSuite, kPFIterateFloatSuiteVersion1);
            throw std::runtime_error("render failed");
        },
        std::runtime_error);
    EXPECT_EQ(host.log, (std::vector<std::string>{"acquire PF iterateFloat Suite 1", "release PF iterateFloat Suite 1"}));
}

}  // namespace

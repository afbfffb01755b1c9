// The pixel loop: the iterate suite of the output's depth, and the arguments
// it is given, on both render protocols.
#include "tests/module/ModuleHost.h"

#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace module_tests {
namespace {

using testhost::Callback;
using testhost::CallRecord;
using testhost::Depth;
using testhost::Fault;
using testhost::Frame;
using testhost::Protocol;
using testhost::World;
using ::testing::IsEmpty;

struct DepthCase {
    Depth depth;
    bool worldSuiteMissing;
    const char* suite;  // the iterate suite expected
    A_long version;
    int iteratedDepth;
};

TEST(PixelDepth, EachDepthIteratesWithItsOwnSuiteOverTheWholeOutput)
{
    const DepthCase cases[] = {
        {Depth::k8, false, kPFIterate8Suite, 2, 8},
        {Depth::k16, false, kPFIterate16Suite, 2, 16},
        {Depth::k32, false, kPFIterateFloatSuite, 1, 32},
        // Without the world suite the format stays 8-bit, whatever the output holds.
        {Depth::k16, true, kPFIterate8Suite, 2, 8},
    };
    for (const DepthCase& c : cases) {
        for (Protocol protocol : {Protocol::Smart, Protocol::Legacy}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(c.depth)) + "-bit output, " +
                         (protocol == Protocol::Smart ? "two-phase" : "single-call") +
                         (c.worldSuiteMissing ? ", no world suite" : ""));
            // Each pairing of case and protocol gets its own host, so neither an injected fault
            // nor a logged call carries over into the next one.
            SetUpHost host;
            World layer(12, 10, c.depth);
            testhost::FillPattern(layer, 5);
            Frame frame;
            frame.layer = &layer;
            // The request is 11 by 7 pixels inside a 12 by 10 layer. The two-phase output has the
            // size of the request and the single-call output that of the layer, which is why the
            // checks below read their sizes from the result.
            frame.request = PF_LRect{1, 3, 12, 10};
            frame.params = host.Defaults();
            if (c.worldSuiteMissing) host.Inject(Fault::Nothing(Callback::AcquireSuite).ForSuite(kPFWorldSuite));

            const testhost::RenderResult result = host.Render(frame, protocol);

            EXPECT_EQ(result.error, PF_Err_NONE);
            EXPECT_THAT(host.CheckBalance(), IsEmpty());
            const auto iterations = host.Calls(Callback::Iterate);
            // Exactly one pass is demanded, and the test must stop otherwise because the first
            // record is read next.
            ASSERT_EQ(iterations.size(), 1u);
            const CallRecord& iterate = iterations[0];
            EXPECT_EQ(iterate.depth, c.iteratedDepth);
            EXPECT_EQ(iterate.progressBase, 0);
            // Progress is counted in output rows, starting from 0.
            EXPECT_EQ(iterate.progressFinal, result.output.Height());
            EXPECT_EQ(iterate.destinationWidth, result.output.Width());
            EXPECT_EQ(iterate.destinationHeight, result.output.Height());
            EXPECT_TRUE(iterate.sourceIsDestination);
            EXPECT_TRUE(iterate.areaIsNull) << "every pixel of the output";
            // The iterate suite passes the refcon on to the pixel function, which is how the
            // caller's data reaches it.
            EXPECT_FALSE(iterate.refconIsNull);

            int iterateSuites = 0;
            for (const CallRecord& acquire : host.Calls(Callback::AcquireSuite)) {
                // A render acquires other suites as well, so only the expected one is counted, and
                // it must be acquired once.
                if (acquire.suite == c.suite) {
                    EXPECT_EQ(acquire.version, c.version);
                    ++iterateSuites;
                }
            }
            EXPECT_EQ(iterateSuites, 1) << c.suite;
            // The format is asked for once through the world suite. With that suite missing there
            // is nothing to ask, which is how a 16-bit output comes to be iterated as 8-bit in the
            // last case.
            EXPECT_EQ(host.Calls(Callback::GetPixelFormat).size(), c.worldSuiteMissing ? 0u : 1u);
        }
    }
}

}  // namespace
}  // namespace module_tests

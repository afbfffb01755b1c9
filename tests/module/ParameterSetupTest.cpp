// Parameter setup as the host sees it: the fifteen records handed to
// add_param, byte for byte, and what a refused add does.
#include "tests/module/ModuleHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace module_tests {
namespace {

using testhost::Callback;
using testhost::Fault;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The refused add returns this code and the test expects the same one back, so an error of the
// module's own in its place would not pass.
constexpr PF_Err kHostError = 4;

// The records as saved projects know them, each starting from all zero bytes.
PF_ParamDef Cleared(PF_ParamType type, A_long id, const char* name)
{
    PF_ParamDef def;
    // Padding and the unused part of the union are zeroed too, because the records are later
    // compared byte for byte. The name's tail after its terminator is zero for the same reason.
    std::memset(&def, 0, sizeof def);
    def.param_type = type;
    def.uu.id = id;
    // There is no length check, so a name added to the table must fit the field together with its
    // terminator.
    std::strcpy(def.name, name);
    return def;
}

PF_ParamDef Point(A_long id, const char* name)
{
    PF_ParamDef def = Cleared(PF_Param_POINT, id, name);
    // 0x00320000 is 50 in 16.16 fixed point (50 << 16). The current value and the default are
    // separate fields and must both hold it.
    def.u.td.x_value = def.u.td.y_value = 0x00320000;
    def.u.td.x_dephault = def.u.td.y_dephault = 0x00320000;
    return def;
}

PF_ParamDef Slider(A_long id, const char* name, float validMin, float validMax, float sliderMin, float sliderMax,
                   float dephault, A_short displayFlags)
{
    PF_ParamDef def = Cleared(PF_Param_FLOAT_SLIDER, id, name);
    // The starting value repeats the default, and the valid range is wider than the slider range:
    // Distance accepts -30000 to 30000 while its slider spans 0 to 500.
    def.u.fs_d.value = dephault;
    def.u.fs_d.valid_min = validMin;
    def.u.fs_d.valid_max = validMax;
    def.u.fs_d.slider_min = sliderMin;
    def.u.fs_d.slider_max = sliderMax;
    def.u.fs_d.dephault = dephault;
    def.u.fs_d.precision = 1;
    def.u.fs_d.display_flags = displayFlags;
    return def;
}

PF_ParamDef Angle(A_long id, const char* name, PF_Fixed fixedDegrees)
{
    PF_ParamDef def = Cleared(PF_Param_ANGLE, id, name);
    // The angles are the only expected records with a nonzero flags word; the other helpers leave
    // it cleared.
    def.flags = 0x20;
    def.u.ad.value = def.u.ad.dephault = fixedDegrees;
    return def;
}

PF_ParamDef Popup(A_long id, const char* name, A_short choices, A_short dephault)
{
    PF_ParamDef def = Cleared(PF_Param_POPUP, id, name);
    // Choices count from 1, so a default of 3 in "Off|Repeat|Mirror|Slide" is Mirror. The entries
    // pointer stays null here because its address is known only once the module has added the
    // record.
    def.u.pd.value = dephault;
    def.u.pd.num_choices = choices;
    def.u.pd.dephault = dephault;
    return def;
}

// The entries string is kept outside the record since the record holds only a pointer to it, and
// two equal strings may lie at different addresses.
struct ExpectedParam {
    PF_ParamDef def;
    const char* choices;  // popups: the entries string
};

// Rows stand in the order of the adds, which is not the order of the ids: "Weight Red" has id 1
// but is added ninth. Changing an id or moving a row changes what the test demands of the module.
std::vector<ExpectedParam> DeclaredParameters()
{
    return {
        {Cleared(PF_Param_GROUP_START, 4, "Transform"), nullptr},
        {Point(5, "Anchor"), nullptr},
        {Slider(6, "Distance", -30000, 30000, 0, 500, 100, 0), nullptr},
        {Angle(7, "Direction", 0x005A0000), nullptr},
        {Slider(8, "Scale", 10, 1000, 50, 200, 100, 1), nullptr},
        {Angle(9, "Rotation", 0), nullptr},
        {Cleared(PF_Param_GROUP_END, 10, ""), nullptr},
        {Cleared(PF_Param_GROUP_START, 14, "Weight"), nullptr},
        {Slider(1, "Weight Red", -1000, 1000, -200, 200, 100, 1), nullptr},
        {Slider(2, "Weight Green", -1000, 1000, -200, 200, 0, 1), nullptr},
        {Slider(3, "Weight Blue", -1000, 1000, -200, 200, -100, 1), nullptr},
        {Cleared(PF_Param_GROUP_END, 15, ""), nullptr},
        {Angle(11, "Hue Shift", 0), nullptr},
        {Popup(12, "Blend Method", 2, 1), "Add|Negative Add"},
        {Popup(13, "Tiling", 4, 3), "Off|Repeat|Mirror|Slide"},
    };
}

std::vector<A_long> Ids(const std::vector<PF_ParamDef>& defs)
{
    std::vector<A_long> ids;
    for (const PF_ParamDef& def : defs) ids.push_back(def.uu.id);
    return ids;
}

TEST(ParameterSetup, DeclaresFifteenRecordsExactlyAsSavedProjectsKnowThem)
{
    // A plain host is used, not SetUpHost, because setup is the command under test and its calls
    // must stay in the log.
    testhost::Host host(BuiltModule());
    const testhost::CommandResult result = host.ParamsSetup();

    EXPECT_EQ(result.error, PF_Err_NONE);
    // The count is one more than the fifteen added records, since the input layer takes index 0
    // without being added.
    EXPECT_EQ(result.outData.num_params, 16);
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
    for (const testhost::CallRecord& add : host.Calls(Callback::AddParam)) {
        EXPECT_EQ(add.index, -1) << "every parameter is appended";
        EXPECT_TRUE(add.knownEffectRef);
    }

    const std::vector<PF_ParamDef> added = host.AddedParams();
    const std::vector<ExpectedParam> expected = DeclaredParameters();
    // This has to stop the test on a mismatch, as the loop below indexes the added records by the
    // expected count.
    ASSERT_EQ(added.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i + 1) + " \"" + expected[i].def.name + "\"");
        PF_ParamDef want = expected[i].def;
        if (expected[i].choices != nullptr) {
            ASSERT_NE(added[i].u.pd.u.namesptr, nullptr);
            EXPECT_STREQ(added[i].u.pd.u.namesptr, expected[i].choices);
            // Once the text has matched, the module's own pointer is copied into the expected
            // record. Without that the memcmp below would compare two addresses and fail on
            // correct popups.
            want.u.pd.u.namesptr = added[i].u.pd.u.namesptr;
        }
        // Every byte, so that each field not named in the table is zero.
        EXPECT_EQ(std::memcmp(&added[i], &want, sizeof want), 0);
        // These three repeat part of the memcmp so that a failure names the field, where the byte
        // comparison alone says only that something differs.
        EXPECT_STREQ(added[i].name, want.name);
        EXPECT_EQ(added[i].uu.id, want.uu.id);
        EXPECT_EQ(added[i].param_type, want.param_type);
    }
}

TEST(ParameterSetup, FreshInstanceShowsTheDefaultsAUserSees)
{
    SetUpHost host;
    const testhost::Parameters defaults = host.Defaults();
    // The index is the position among the adds, with the input layer at 0, and not the id. Weight
    // Red is therefore defaults[9] although its id is 1.
    EXPECT_EQ(defaults[2].u.td.x_value, 50 << 16);
    EXPECT_EQ(defaults[3].u.fs_d.value, 100.0);
    EXPECT_EQ(defaults[4].u.ad.value, 90 << 16);
    EXPECT_EQ(defaults[5].u.fs_d.value, 100.0);
    EXPECT_EQ(defaults[9].u.fs_d.value, 100.0);
    EXPECT_EQ(defaults[10].u.fs_d.value, 0.0);
    EXPECT_EQ(defaults[11].u.fs_d.value, -100.0);
    EXPECT_EQ(defaults[14].u.pd.value, 1);  // Add
    EXPECT_EQ(defaults[15].u.pd.value, 3);  // Mirror, not Off
}

// A refused add of a value parameter ends the setup there; a refused group
// add is remembered, stops the later group adds, and comes back once every
// value parameter is in.
struct RefusedAdd {
    // The number counts the calls made to the host, so 7 is the "Transform" end: one group start
    // and five value parameters come before it.
    int call;                      // the add that is refused, 1-based
    std::vector<A_long> addedIds;  // the ids of the adds the host accepted
    bool numParamsWritten;
};

TEST(ParameterSetup, RefusedAddReturnsTheHostsCode)
{
    const std::vector<RefusedAdd> cases = {
        {1, {5, 6, 7, 8, 9, 1, 2, 3, 11, 12, 13}, true},   // "Transform" start
        {2, {4}, false},                                   // Anchor
        {3, {4, 5}, false},                                // Distance
        {4, {4, 5, 6}, false},                             // Direction
        {7, {4, 5, 6, 7, 8, 9, 1, 2, 3, 11, 12, 13}, true},  // "Transform" end: no "Weight" group
        {8, {4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 11, 12, 13}, true},  // "Weight" start: no "Weight" end
        {12, {4, 5, 6, 7, 8, 9, 10, 14, 1, 2, 3, 11, 12, 13}, true},  // "Weight" end
        {15, {4, 5, 6, 7, 8, 9, 10, 14, 1, 2, 3, 15, 11, 12}, false},  // Tiling
    };
    for (const RefusedAdd& c : cases) {
        SCOPED_TRACE("add " + std::to_string(c.call) + " refused");
        testhost::Host host(BuiltModule());
        // Only the call with this number fails. The host would accept any later add, so an id
        // missing after it was never offered by the module.
        host.Inject(Fault::Fail(Callback::AddParam, kHostError).OnCall(c.call));
        PF_OutData before{};
        // A count can never be -7, so this value still being there afterwards proves that the
        // field was not written.
        before.num_params = -7;

        const testhost::CommandResult result = host.Send(PF_Cmd_PARAMS_SETUP, before);

        EXPECT_EQ(result.error, kHostError);
        EXPECT_THAT(Ids(host.AddedParams()), ElementsAreArray(c.addedIds));
        // The one extra call is the refused add itself; skipped group adds make no call. With add
        // 1 refused, 11 ids are accepted in 12 calls, so ids 10, 14 and 15 were not tried.
        EXPECT_EQ(host.Calls(Callback::AddParam).size(), c.addedIds.size() + 1);
        // A refused group add still leaves the full count of 16 beside the error, although fewer
        // records went in. A refused value parameter leaves the field alone.
        EXPECT_EQ(result.outData.num_params, c.numParamsWritten ? 16 : -7);
        EXPECT_THAT(host.CheckBalance(), IsEmpty());
    }
}

}  // namespace
}  // namespace module_tests

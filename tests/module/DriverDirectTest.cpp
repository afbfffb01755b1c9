// What no host can provoke from outside the module: an allocation that fails,
// an exception thrown inside a command, layer sizes beyond int32, and the
// record handed from pre-render to render.
#include "tests/module/DirectHost.h"
#include "tests/module/FailingNothrowNew.h"

#include "host/ParameterValues.h"
#include "host/RenderDriver.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <stdexcept>
#include <string>

extern "C" PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                             PF_LayerDef* output, void* extra);

namespace module_tests {
namespace {

struct SizeCase {
    A_long fullSize;
    PF_RationalScale downsample;
    A_long expected;
};

// Beyond int32 the size is the largest int32 instead of an undefined conversion.
TEST(LayerSizeAtDownsample, StaysWithinInt32ForAnyRatio)
{
    const SizeCase cases[] = {
        {1001, {1, 2}, 501},
        {INT_MAX, {1, 1}, INT_MAX},
        {1000, {INT_MAX, 1}, INT_MAX},
        {INT_MAX, {INT_MAX, 1}, INT_MAX},
        {INT_MIN, {INT_MIN, 1}, INT_MAX},
        {INT_MIN, {1, 1}, 1},
        {INT_MAX, {INT_MIN, 1}, 1},
        {1000, {1, 0xFFFFFFFFu}, 1000},  // -1 as a signed denominator counts as 1
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.fullSize) + " at " + std::to_string(c.downsample.num) + "/" +
                     std::to_string(c.downsample.den));
        EXPECT_EQ(LayerSizeAtDownsample(c.fullSize, c.downsample), c.expected);
    }
}

PF_Err PreRender(DirectHost& host, PF_PreRenderOutput& output)
{
    PF_PreRenderInput input{};
    input.output_request.rect = {2, 3, 8, 9};
    PF_PreRenderExtra extra{&input, &output, &host.preRenderCallbacks};
    return EffectMain(PF_Cmd_SMART_PRE_RENDER, &host.in_data, &host.out_data, nullptr, nullptr, &extra);
}

PF_Err Render(DirectHost& host, void* preRenderData)
{
    PF_SmartRenderInput input{};
    input.output_request.rect = {2, 3, 8, 9};
    input.pre_render_data = preRenderData;
    PF_SmartRenderExtra extra{&input, &host.smartRenderCallbacks};
    return EffectMain(PF_Cmd_SMART_RENDER, &host.in_data, &host.out_data, nullptr, nullptr, &extra);
}

TEST(PreRenderData, CarriesTheInputCheckoutAndTheLayerSizeToTheRender)
{
    DirectHost host;
    host.in_data.downsample_y = {1, 2};
    host.checkoutResult = {1, 2, 17, 5};
    PF_PreRenderOutput output{};

    EXPECT_EQ(PreRender(host, output), PF_Err_NONE);

    ASSERT_NE(output.pre_render_data, nullptr);
    EXPECT_EQ(output.delete_pre_render_data_func, &DeletePreRenderData);
    const auto* data = static_cast<const PreRenderData*>(output.pre_render_data);
    EXPECT_EQ(data->inputRect.left, 1);
    EXPECT_EQ(data->inputRect.top, 2);
    EXPECT_EQ(data->inputRect.right, 17);
    EXPECT_EQ(data->inputRect.bottom, 5);
    EXPECT_EQ(data->layerWidth, 20);
    EXPECT_EQ(data->layerHeight, 5);
    output.delete_pre_render_data_func(output.pre_render_data);  // the host frees it, once
}

void KeepsRecord(void*) {}

// Out of memory in the pre-render: it still succeeds and reports the
// rectangles, but hands over no record; the render then draws nothing, returns
// 512 and still hands every checkout back.
TEST(PreRenderData, FailedAllocationEndsInA512RenderThatDrawsNothing)
{
    DirectHost host;
    int hostsOwn = 0;
    PF_PreRenderOutput output{};
    output.pre_render_data = &hostsOwn;
    output.delete_pre_render_data_func = KeepsRecord;

    PF_Err preRenderResult;
    {
        const NothrowNewFails outOfMemory;
        preRenderResult = PreRender(host, output);
    }

    EXPECT_EQ(preRenderResult, PF_Err_NONE);
    EXPECT_EQ(output.result_rect.left, 2);
    EXPECT_EQ(output.result_rect.bottom, 9);
    EXPECT_EQ(output.max_result_rect.right, 20);
    EXPECT_EQ(output.pre_render_data, &hostsOwn) << "left as the host gave it";
    EXPECT_EQ(output.delete_pre_render_data_func, &KeepsRecord);

    EXPECT_EQ(Render(host, nullptr), PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_EQ(host.paramCheckouts, 15);
    EXPECT_EQ(host.paramsCheckedOut, 0);
    EXPECT_EQ(host.inputCheckedOut, 0);
    for (const PF_Pixel& p : host.outputPixels) {
        ASSERT_EQ(p.alpha, 0xA5) << "output drawn";
    }
}

// Whatever escapes a command becomes its result: an int as it is, anything
// else as 512.
TEST(EffectMain, TurnsEveryEscapingExceptionIntoACode)
{
    struct Case {
        const char* what;
        std::function<PF_Err()> addParam;
        PF_Err expected;
    };
    const Case cases[] = {
        {"int 7", []() -> PF_Err { throw 7; }, 7},
        {"int 516", []() -> PF_Err { throw PF_Err_BAD_CALLBACK_PARAM; }, PF_Err_BAD_CALLBACK_PARAM},
        {"std::bad_alloc", []() -> PF_Err { throw std::bad_alloc(); }, PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"std::runtime_error", []() -> PF_Err { throw std::runtime_error("x"); }, PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"a double", []() -> PF_Err { throw 2.5; }, PF_Err_INTERNAL_STRUCT_DAMAGED},
        {"a long", []() -> PF_Err { throw 9L; }, PF_Err_INTERNAL_STRUCT_DAMAGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DirectHost host;
        host.addParam = c.addParam;
        EXPECT_EQ(EffectMain(PF_Cmd_PARAMS_SETUP, &host.in_data, &host.out_data, nullptr, nullptr, nullptr),
                  c.expected);
    }
}

// Each value comes from its own slot and field, so no two can be swapped.
TEST(ReadRawParameters, TakesEachValueFromItsOwnSlot)
{
    PF_ParamDef defs[16]{};
    defs[2].u.td.x_value = 21;
    defs[2].u.td.y_value = 22;
    defs[3].u.fs_d.value = 3.5;
    defs[4].u.ad.value = 4;
    defs[5].u.fs_d.value = 5.5;
    defs[6].u.ad.value = 6;
    defs[9].u.fs_d.value = 9.5;
    defs[10].u.fs_d.value = 10.5;
    defs[11].u.fs_d.value = 11.5;
    defs[13].u.ad.value = 13;
    defs[14].u.pd.value = 14;
    defs[15].u.pd.value = 15;
    PF_ParamDef* slots[16] = {};  // the input layer and the group markers stay empty
    for (int i : {2, 3, 4, 5, 6, 9, 10, 11, 13, 14, 15}) slots[i] = &defs[i];

    const velbrin::RawParameters raw = ReadRawParameters(slots);

    EXPECT_EQ(raw.anchorX, 21);
    EXPECT_EQ(raw.anchorY, 22);
    EXPECT_EQ(raw.distance, 3.5);
    EXPECT_EQ(raw.direction, 4);
    EXPECT_EQ(raw.scale, 5.5);
    EXPECT_EQ(raw.rotation, 6);
    EXPECT_EQ(raw.weightRed, 9.5);
    EXPECT_EQ(raw.weightGreen, 10.5);
    EXPECT_EQ(raw.weightBlue, 11.5);
    EXPECT_EQ(raw.hueShift, 13);
    EXPECT_EQ(raw.blendMethod, 14);
    EXPECT_EQ(raw.tiling, 15);
}

}  // namespace
}  // namespace module_tests

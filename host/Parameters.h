// The effect's parameter set: what a user sees and what the host saves in
// projects.
//
// The position of a parameter in the add sequence is the index under which the
// render code reads its value; the identifier is what the host stores to tell
// parameters apart, so neither may ever change for a parameter that exists.
#pragma once

#include "host/HostApi.h"

// Parameter indices. Index 0 is the input layer, which the host supplies.
enum ParameterIndex : A_long {
    kParamInputLayer = 0,
    kParamTransformStart = 1,
    kParamAnchor = 2,
    kParamDistance = 3,
    kParamDirection = 4,
    kParamScale = 5,
    kParamRotation = 6,
    kParamTransformEnd = 7,
    kParamWeightStart = 8,
    kParamWeightRed = 9,
    kParamWeightGreen = 10,
    kParamWeightBlue = 11,
    kParamWeightEnd = 12,
    kParamHueShift = 13,
    kParamBlendMethod = 14,
    kParamTiling = 15,
    kParamCount = 16,  // the fifteen added parameters plus the input layer
};

// Declares parameters 1 to 15 through add_param and reports kParamCount in
// num_params. A failed add of a value parameter ends the setup with its code;
// a failed group add is remembered, stops the later group adds and is returned
// once every value parameter has been added.
PF_Err SetupParameters(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);

// Adds one angle parameter, collapsed at first, whose value and default are
// `defaultDegrees` whole degrees; returns the result of add_param.
PF_Err AddAngleParameter(PF_InData* in_data, const char* name, A_long defaultDegrees, A_long id);

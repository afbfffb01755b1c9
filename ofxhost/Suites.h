// The suites the test host offers besides the property suite.
#pragma once

#include "ofx/OfxApi.h"

namespace ofxhost {

const OfxImageEffectSuiteV1* ImageEffectSuite();
const OfxParameterSuiteV1* ParameterSuite();
const OfxMultiThreadSuiteV1* MultiThreadSuite();
const OfxMemorySuiteV1* MemorySuite();
const OfxMessageSuiteV1* MessageSuite();

}  // namespace ofxhost

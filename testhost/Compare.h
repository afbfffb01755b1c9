// Comparing rendered images.
#pragma once

#include "testhost/World.h"

#include <cstdint>
#include <string>

namespace testhost {

// How two worlds of equal size and depth differ. A unit is one step of an
// integer component, or one unit in the last place of a float component.
struct Difference {
    std::int64_t pixels = 0;    // pixels with any component different
    std::int64_t maxUnits = 0;  // largest difference of one component, in units
    int firstX = -1;            // first differing pixel in row order, or -1
    int firstY = -1;
};

// Compares the pixels (not the row padding). Throws std::invalid_argument when
// the sizes or depths differ.
Difference Compare(const World& a, const World& b);

// "N pixels differ, at most M units (first at x,y)" or "identical".
std::string Describe(const Difference& difference);

}  // namespace testhost

/*
 * Gives index-checked access to the parameter records, with setters that return the object so
 * calls can be chained, and converts doubles to 16.16 fixed point.
 */
#include "testhost/Host.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace testhost {

namespace {

void CheckIndex(int index)
{
    if (index < 0 || index >= Parameters::kCount) {
        throw std::out_of_range("parameter index " + std::to_string(index) + " outside 0.." +
                                std::to_string(Parameters::kCount - 1));
    }
}

}  // namespace

PF_ParamDef& Parameters::operator[](int index)
{
    CheckIndex(index);
    return defs_[static_cast<std::size_t>(index)];
}

const PF_ParamDef& Parameters::operator[](int index) const
{
    CheckIndex(index);
    return defs_[static_cast<std::size_t>(index)];
}

// Only the index is checked: the caller must pick the setter that fits the record's kind.
Parameters& Parameters::SetPoint(int index, PF_Fixed x, PF_Fixed y)
{
    (*this)[index].u.td.x_value = x;
    (*this)[index].u.td.y_value = y;
    return *this;
}

Parameters& Parameters::SetFloat(int index, double value)
{
    (*this)[index].u.fs_d.value = value;
    return *this;
}

Parameters& Parameters::SetAngle(int index, PF_Fixed degrees)
{
    (*this)[index].u.ad.value = degrees;
    return *this;
}

Parameters& Parameters::SetPopup(int index, A_long value)
{
    (*this)[index].u.pd.value = value;
    return *this;
}

PF_Fixed ToFixed(double value)
{
    // Rounds to the nearest step, halves upward: 1.5 becomes 98304.
    const double scaled = std::floor(value * 65536.0 + 0.5);
    // Written as a negated range so that NaN, which fails both comparisons, throws too. The test
    // must precede the cast, which is undefined for values out of range; 32768.0 is the first
    // whole number refused.
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0)) {
        throw std::out_of_range("value " + std::to_string(value) + " does not fit 16.16 fixed point");
    }
    return static_cast<PF_Fixed>(scaled);
}

}  // namespace testhost

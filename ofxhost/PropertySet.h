// A property set as the host keeps one: named values of one type each
// (string, double, int or pointer), any number of them per name.
//
// Reads are strict, as the standard's own host is: a name the set does not
// hold, or a read of the wrong type, is kOfxStatErrUnknown, an index past the
// values kOfxStatErrBadIndex. Writes create the name, or grow its values.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ofx/OfxApi.h"

namespace ofxhost {

enum class PropertyType { String, Double, Int, Pointer };

struct PropertyValues {
    PropertyType type = PropertyType::String;
    std::vector<std::string> strings;
    std::vector<double> doubles;
    std::vector<int> ints;
    std::vector<void*> pointers;

    std::size_t Count() const;
};

class PropertySet {
public:
    OfxPropertySetHandle Handle() { return reinterpret_cast<OfxPropertySetHandle>(this); }
    static PropertySet* From(OfxPropertySetHandle handle) { return reinterpret_cast<PropertySet*>(handle); }

    void SetString(const std::string& name, std::vector<std::string> values);
    void SetDouble(const std::string& name, std::vector<double> values);
    void SetInt(const std::string& name, std::vector<int> values);
    void SetPointer(const std::string& name, void* value);

    bool Has(const std::string& name) const { return values_.count(name) != 0; }
    // Throws std::out_of_range naming the property when it is missing.
    const PropertyValues& Get(const std::string& name) const;
    PropertyValues* Find(const std::string& name);
    PropertyValues& Define(const std::string& name, PropertyType type);

    // Convenience reads for tests; throw std::out_of_range when absent.
    std::string String(const std::string& name, std::size_t index = 0) const;
    double Double(const std::string& name, std::size_t index = 0) const;
    int Int(const std::string& name, std::size_t index = 0) const;

private:
    std::map<std::string, PropertyValues> values_;
};

// The property suite over PropertySet handles.
const OfxPropertySuiteV1* PropertySuite();

}  // namespace ofxhost

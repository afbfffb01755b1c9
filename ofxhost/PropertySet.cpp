/*
 * Keeps named lists of typed values and offers them to a plug-in through the OpenFX property
 * suite's C function table. Host code calls the PropertySet members directly, which throw on a
 * missing name or index; the plug-in goes through the templates below, which turn the same
 * conditions into status codes. Both routes write through Define, so a name has one type at a
 * time. The suite templates choose the vector with Slot and the type tag with TypeOf, and suite
 * writes also ask the current TestHost whether it refuses the name.
 */
#include "ofxhost/PropertySet.h"

#include "ofxhost/TestHost.h"

#include <stdexcept>
#include <type_traits>

namespace ofxhost {

std::size_t PropertyValues::Count() const
{
    switch (type) {
    case PropertyType::String:
        return strings.size();
    case PropertyType::Double:
        return doubles.size();
    case PropertyType::Int:
        return ints.size();
    case PropertyType::Pointer:
        // Leaves the switch for the pointer count below, so that every path returns a value.
        break;
    }
    return pointers.size();
}

// The host-side setters replace the whole list and skip the Refused check, so a test can set up a
// property that the plug-in itself may not write.
void PropertySet::SetString(const std::string& name, std::vector<std::string> values)
{
    Define(name, PropertyType::String).strings = std::move(values);
}

void PropertySet::SetDouble(const std::string& name, std::vector<double> values)
{
    Define(name, PropertyType::Double).doubles = std::move(values);
}

void PropertySet::SetInt(const std::string& name, std::vector<int> values)
{
    Define(name, PropertyType::Int).ints = std::move(values);
}

void PropertySet::SetPointer(const std::string& name, void* value)
{
    Define(name, PropertyType::Pointer).pointers = {value};
}

const PropertyValues& PropertySet::Get(const std::string& name) const
{
    const auto found = values_.find(name);
    if (found == values_.end()) throw std::out_of_range("no property " + name);
    return found->second;
}

PropertyValues* PropertySet::Find(const std::string& name)
{
    const auto found = values_.find(name);
    return found == values_.end() ? nullptr : &found->second;
}

// Finds or creates the entry. A change of type drops the old values: a name holding ints {1, 2}
// that is defined as Double comes back with no ints and an empty doubles list. The reference stays
// valid while other names are added, because map nodes do not move.
PropertyValues& PropertySet::Define(const std::string& name, PropertyType type)
{
    PropertyValues& values = values_[name];
    if (values.type != type) {
        values = PropertyValues{};
        values.type = type;
    }
    return values;
}

std::string PropertySet::String(const std::string& name, std::size_t index) const
{
    return Get(name).strings.at(index);
}

double PropertySet::Double(const std::string& name, std::size_t index) const
{
    return Get(name).doubles.at(index);
}

int PropertySet::Int(const std::string& name, std::size_t index) const
{
    return Get(name).ints.at(index);
}

namespace {

// Type-generic halves of the suite: which vector of PropertyValues a type uses.
template <class T>
std::vector<T>& Slot(PropertyValues& values);
template <>
std::vector<std::string>& Slot(PropertyValues& values) { return values.strings; }
template <>
std::vector<double>& Slot(PropertyValues& values) { return values.doubles; }
template <>
std::vector<int>& Slot(PropertyValues& values) { return values.ints; }
template <>
std::vector<void*>& Slot(PropertyValues& values) { return values.pointers; }

// Must pair each type with the vector Slot returns for it: Lookup compares this tag and then reads
// that vector.
template <class T>
constexpr PropertyType TypeOf()
{
    if constexpr (std::is_same_v<T, std::string>) return PropertyType::String;
    if constexpr (std::is_same_v<T, double>) return PropertyType::Double;
    if constexpr (std::is_same_v<T, int>) return PropertyType::Int;
    return PropertyType::Pointer;
}

// Whether the current host refuses to store the property, as a real host
// refuses the names it does not know.
bool Refused(const char* name)
{
    TestHost* host = TestHost::Current();
    return host != nullptr && host->RefusesProperty(name);
}

// Writes one element, growing the list if needed: index 2 on an empty list makes three elements,
// the first two value-initialised (0, null or an empty string). The checks run before Define, so a
// rejected write neither creates the name nor changes its type.
template <class T, class In>
OfxStatus SetOne(OfxPropertySetHandle set, const char* name, int index, In value)
{
    if (set == nullptr || name == nullptr) return kOfxStatErrBadHandle;
    if (index < 0) return kOfxStatErrBadIndex;
    if (Refused(name)) return kOfxStatErrUnknown;
    // Applies to strings only, since building a std::string from null is undefined. A null void*
    // is a legitimate value to store.
    if constexpr (std::is_pointer_v<In> && !std::is_same_v<T, void*>) {
        if (value == nullptr) return kOfxStatErrValue;
    }
    auto& slot = Slot<T>(PropertySet::From(set)->Define(name, TypeOf<T>()));
    if (slot.size() <= static_cast<std::size_t>(index)) slot.resize(static_cast<std::size_t>(index) + 1);
    slot[static_cast<std::size_t>(index)] = T(value);
    return kOfxStatOK;
}

// Replaces the whole list, so a shorter write also shrinks it. A count of 0 leaves the name
// defined with no values: Dimension then gives 0 and reading index 0 gives kOfxStatErrBadIndex.
template <class T, class In>
OfxStatus SetMany(OfxPropertySetHandle set, const char* name, int count, const In* values)
{
    if (set == nullptr || name == nullptr || (count > 0 && values == nullptr)) return kOfxStatErrBadHandle;
    if (count < 0) return kOfxStatErrBadIndex;
    if (Refused(name)) return kOfxStatErrUnknown;
    if constexpr (std::is_pointer_v<In> && !std::is_same_v<T, void*>) {
        // Checks every string before Define, so one null among them leaves the earlier values
        // untouched.
        for (int i = 0; i < count; ++i) {
            if (values[i] == nullptr) return kOfxStatErrValue;
        }
    }
    auto& slot = Slot<T>(PropertySet::From(set)->Define(name, TypeOf<T>()));
    slot.assign(values, values + count);
    return kOfxStatOK;
}

// Shared by the reads. It uses Find, not Define, so that reading a name never creates it or resets
// its type.
template <class T>
OfxStatus Lookup(OfxPropertySetHandle set, const char* name, std::vector<T>*& slot)
{
    if (set == nullptr || name == nullptr) return kOfxStatErrBadHandle;
    PropertyValues* values = PropertySet::From(set)->Find(name);
    if (values == nullptr || values->type != TypeOf<T>()) return kOfxStatErrUnknown;
    slot = &Slot<T>(*values);
    return kOfxStatOK;
}

template <class T, class Out>
OfxStatus GetOne(OfxPropertySetHandle set, const char* name, int index, Out* out)
{
    std::vector<T>* slot = nullptr;
    // kOfxStatOK is zero, so the condition holds only on failure, and that status is passed on.
    if (OfxStatus status = Lookup<T>(set, name, slot)) return status;
    if (out == nullptr) return kOfxStatErrBadHandle;
    if (index < 0 || static_cast<std::size_t>(index) >= slot->size()) return kOfxStatErrBadIndex;
    // A string is handed out as a pointer into the stored value, not as a copy. The set keeps
    // ownership, and the pointer can dangle once the property is written again.
    if constexpr (std::is_same_v<T, std::string>) {
        *out = const_cast<char*>((*slot)[static_cast<std::size_t>(index)].c_str());
    } else {
        *out = (*slot)[static_cast<std::size_t>(index)];
    }
    return kOfxStatOK;
}

// Stops at the first failure, with the earlier elements already written: asking for 3 of 2 values
// fills two and returns kOfxStatErrBadIndex.
template <class T, class Out>
OfxStatus GetMany(OfxPropertySetHandle set, const char* name, int count, Out* out)
{
    for (int i = 0; i < count; ++i) {
        if (OfxStatus status = GetOne<T>(set, name, i, out + i)) return status;
    }
    return kOfxStatOK;
}

OfxStatus Reset(OfxPropertySetHandle set, const char* name)
{
    if (set == nullptr || name == nullptr) return kOfxStatErrBadHandle;
    return PropertySet::From(set)->Find(name) != nullptr ? kOfxStatOK : kOfxStatErrUnknown;
}

OfxStatus Dimension(OfxPropertySetHandle set, const char* name, int* count)
{
    if (set == nullptr || name == nullptr || count == nullptr) return kOfxStatErrBadHandle;
    const PropertyValues* values = PropertySet::From(set)->Find(name);
    if (values == nullptr) return kOfxStatErrUnknown;
    *count = static_cast<int>(values->Count());
    return kOfxStatOK;
}

// Entries are positional and must follow the member order of OfxPropertySuiteV1. The first
// template argument is the stored type, the second the type crossing the C interface.
const OfxPropertySuiteV1 kSuite{
    SetOne<void*, void*>,
    SetOne<std::string, const char*>,
    SetOne<double, double>,
    SetOne<int, int>,
    SetMany<void*, void*>,
    SetMany<std::string, const char*>,
    SetMany<double, double>,
    SetMany<int, int>,
    GetOne<void*, void*>,
    GetOne<std::string, char*>,
    GetOne<double, double>,
    GetOne<int, int>,
    GetMany<void*, void*>,
    GetMany<std::string, char*>,
    GetMany<double, double>,
    GetMany<int, int>,
    Reset,
    Dimension,
};

}  // namespace

const OfxPropertySuiteV1* PropertySuite()
{
    return &kSuite;
}

}  // namespace ofxhost

// The host suites one command uses, acquired on first use and released when the
// command ends.
//
// Made per command over the host's basic suite (PF_InData::pica_basicP). Getting
// a suite returns the one already held or acquires it; a host that offers no
// basic suite, refuses a suite or hands back none makes the cache throw the int
// PF_Err_BAD_CALLBACK_PARAM, which the entry point returns as the command's
// result. The destructor releases every held suite under the name and version it
// was acquired with, also while an exception passes, so no way out of a command
// leaks a suite.
//
// Names are kept by pointer: pass string constants (kPFANSISuite, ...), which
// outlive the cache. A cache belongs to one command on one thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/HostApi.h"

class SuiteCache {
public:
    // Throws PF_Err_BAD_CALLBACK_PARAM when basic is null.
    explicit SuiteCache(const SPBasicSuite* basic);
    ~SuiteCache();

    SuiteCache(const SuiteCache&) = delete;
    SuiteCache& operator=(const SuiteCache&) = delete;

    // The suite of that name and version; never null (throws instead).
    template <class Suite>
    const Suite* Get(const char* name, std::int32_t version)
    {
        return static_cast<const Suite*>(GetUntyped(name, version));
    }

private:
    struct HeldSuite {
        const char* name;
        std::int32_t version;
        const void* suite;
    };

    const void* GetUntyped(const char* name, std::int32_t version);

    // More than any command uses: one iterate suite, or the ANSI suite.
    static constexpr std::size_t kCapacity = 8;

    const SPBasicSuite* basic_;
    HeldSuite held_[kCapacity];
    std::size_t heldCount_ = 0;
};

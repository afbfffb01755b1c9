#include "host/SuiteCache.h"

#include <cstring>

SuiteCache::SuiteCache(const SPBasicSuite* basic) : basic_(basic), held_{}
{
    if (basic_ == nullptr) {
        throw PF_Err_BAD_CALLBACK_PARAM;
    }
}

SuiteCache::~SuiteCache()
{
    // Latest first, the reverse of acquisition. A failed release has no one to
    // report to: the command is over.
    while (heldCount_ > 0) {
        const HeldSuite& held = held_[--heldCount_];
        basic_->ReleaseSuite(held.name, held.version);
    }
}

const void* SuiteCache::GetUntyped(const char* name, std::int32_t version)
{
    for (std::size_t i = 0; i < heldCount_; ++i) {
        if (held_[i].version == version && std::strcmp(held_[i].name, name) == 0) {
            return held_[i].suite;
        }
    }

    const void* suite = nullptr;
    const SPErr err = basic_->AcquireSuite(name, version, &suite);
    if (err != 0 || suite == nullptr) {
        // A refusal that still handed out a suite leaves nothing to release: the
        // host does not count an acquisition it reported as failed.
        throw PF_Err_BAD_CALLBACK_PARAM;
    }
    if (heldCount_ == kCapacity) {
        // Cannot happen in this module (see kCapacity); hand the suite straight
        // back rather than lose track of it.
        basic_->ReleaseSuite(name, version);
        throw PF_Err_BAD_CALLBACK_PARAM;
    }
    held_[heldCount_++] = HeldSuite{name, version, suite};
    return suite;
}

#include "tests/module/FailingNothrowNew.h"

#include <atomic>
#include <cstddef>
#include <new>

namespace {

std::atomic<bool> failing{false};

}  // namespace

namespace module_tests {

NothrowNewFails::NothrowNewFails() { failing = true; }
NothrowNewFails::~NothrowNewFails() { failing = false; }

}  // namespace module_tests

// The program's replacement of the library's nothrow allocation. Otherwise it
// does what the library's does: the ordinary allocation, with failure turned
// into null, so that the ordinary delete matches it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failing) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

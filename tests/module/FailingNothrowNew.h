// Makes `new (std::nothrow)` fail in this test program, as it does when memory
// runs out, for as long as a NothrowNewFails object lives.
#pragma once

namespace module_tests {

class NothrowNewFails {
public:
    NothrowNewFails();
    ~NothrowNewFails();
    NothrowNewFails(const NothrowNewFails&) = delete;
    NothrowNewFails& operator=(const NothrowNewFails&) = delete;
};

}  // namespace module_tests

// rq_velbrin.so carries its own C++ runtime and unwinder. An exception
// thrown and caught inside it must still work: here memory runs out while a
// frame renders, and the filter must catch the failure and leave
// transparent black, where a broken unwinder would abort the host.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "Frei0rPlugin.h"

namespace velbrin::frei0r::test {
namespace {

// The address space the process holds now, in bytes.
rlim_t AddressSpaceInUse()
{
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Renders a frame whose working copy no longer fits; exits 0 when the
// filter caught the failure and cleared the frame, 1 when it wrote anything.
void RenderWithMemoryExhausted()
{
    const Frei0rPlugin plugin(PluginPath());
    constexpr unsigned kSide = 4096;
    const std::vector<std::uint32_t> in(kSide * kSide, 0xFF8040C0u);
    std::vector<std::uint32_t> out(kSide * kSide, 0x12345678u);
    plugin.init();
    f0r_instance_t instance = plugin.construct(kSide, kSide);
    if (instance == nullptr) std::exit(2);

    const rlimit limit{AddressSpaceInUse() + (16u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(3);
    plugin.update(instance, 0.0, in.data(), out.data());
    const bool cleared = std::all_of(out.begin(), out.end(), [](std::uint32_t word) { return word == 0; });
    std::exit(cleared ? 0 : 1);
}

TEST(Frei0rStaticRuntime, AnExceptionInsideTheFilterIsCaughtThere)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RenderWithMemoryExhausted(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velbrin::frei0r::test

// Prints the rows of the checksum table in kGoldenTable's syntax. Only for
// extending the matrix: existing rows were recorded once and never change.
#include <cinttypes>
#include <cstdio>

#include "tests/golden/GoldenMatrix.h"

int main() {
    using namespace velbrin::golden;
    for (const GoldenSettings& settings : GoldenMatrix()) {
        std::printf("    {\"%s\", 0x%016" PRIX64 "ull, 0x%016" PRIX64 "ull, 0x%016" PRIX64 "ull},\n",
                    SettingsName(settings).c_str(), RenderChecksum(settings, 8), RenderChecksum(settings, 16),
                    RenderChecksum(settings, 32));
    }
    return 0;
}

/*
 * Redraws a single terminal line in place as work advances, using the last percentage shown both
 * to skip repeated draws and to decide whether the destructor has a line to end.
 */
#include "cli/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <string>

namespace velbrin::cli {

ProgressBar::ProgressBar(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}

ProgressBar::~ProgressBar()
{
    if (enabled_ && shownPercent_ >= 0) {
        std::fputc('\n', stream_);
        std::fflush(stream_);
    }
}

void ProgressBar::Update(int done, int total)
{
    if (!enabled_ || total <= 0) {
        return;
    }
    // Capped at 100 and rounded down, so 199 of 200 rows shows 99%. The product is widened to long
    // long because a large row count times 100 can overflow int.
    const int percent = static_cast<int>((static_cast<long long>(std::min(done, total)) * 100) / total);
    if (percent == shownPercent_) {
        return;
    }
    shownPercent_ = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kWidth - filled), '.');
    std::fprintf(stream_, "\rrendering [%s] %3d%%", bar.c_str(), percent);
    std::fflush(stream_);
}

bool ProgressBar::StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace velbrin::cli

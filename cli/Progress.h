// A progress bar on stderr while a render runs, drawn only when stderr is a
// terminal, so that logs and pipes stay clean.
#pragma once

#include <cstdio>

namespace velbrin::cli {

class ProgressBar {
public:
    // Draws on `stream` when `enabled`; otherwise every call does nothing.
    ProgressBar(std::FILE* stream, bool enabled);
    ~ProgressBar();  // ends the bar's line
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Rows done out of all rows; redraws only when the shown percentage changes.
    void Update(int done, int total);

    // Enabled exactly when stderr is a terminal.
    static bool StderrIsTerminal();

private:
    std::FILE* stream_;
    bool enabled_;
    int shownPercent_ = -1;
};

}  // namespace velbrin::cli

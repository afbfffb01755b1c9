// The velbrin command line: `render`, `info` and `demo`, each with --help.
#pragma once

namespace velbrin::cli {

// Parses the command line and runs the command. Errors are one line on stderr,
// "velbrin: error: ...", with exit status 2 for a bad command line and 1 for
// anything else; 0 on success.
int RunVelbrin(int argc, const char* const* argv);

}  // namespace velbrin::cli

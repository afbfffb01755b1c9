/*
 * Hands the arguments over and returns the resulting status as the process's own.
 */
#include "cli/Velbrin.h"

int main(int argc, char** argv) { return velbrin::cli::RunVelbrin(argc, argv); }

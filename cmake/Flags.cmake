# Compiler settings every target of the project shares, through velbrin_flags.
#
# Floating point is part of the contract: results must be bit-identical to the
# stated order of evaluation, so contraction into fused multiply-adds is off and
# nothing here may relax IEEE semantics: no fast-math mode, and no target
# options that would let the compiler emit fused multiply-adds.
add_library(velbrin_flags INTERFACE)
target_compile_options(velbrin_flags INTERFACE -Wall -Wextra -ffp-contract=off)
target_include_directories(velbrin_flags INTERFACE ${PROJECT_SOURCE_DIR})

set(VELBRIN_SANITIZE "" CACHE STRING "Sanitizers for the whole build: empty, address-undefined or thread")
# float-cast-overflow is named on its own because GCC leaves it out of
# "undefined": an out-of-range float-to-int conversion is UB we must catch.
if(VELBRIN_SANITIZE STREQUAL "address-undefined")
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
elseif(VELBRIN_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT VELBRIN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "Unknown VELBRIN_SANITIZE value '${VELBRIN_SANITIZE}'")
endif()

# The fuzz build instruments every library for coverage; only the fuzz targets
# themselves link libFuzzer's main (fuzz/CMakeLists.txt).
if(VELBRIN_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# WebAssembly: the SSE2 intrinsics through emscripten's translation to 128-bit
# SIMD, and exceptions as WebAssembly's own (no JavaScript call per throwing
# call, which the pixel loops would pay for).
if(EMSCRIPTEN)
  target_compile_options(velbrin_flags INTERFACE -msimd128 -msse2 -fwasm-exceptions)
  target_link_options(velbrin_flags INTERFACE -fwasm-exceptions)
endif()

# The two commands of the README: `make` (the main job) and `make test`.
# Everything else lives in CMakePresets.json; these targets only chain presets.

.PHONY: all deps native windows demo test test-native test-windows test-asan test-tsan bench fuzz fuzz-run fuzz-long clean

all: deps native windows demo

deps:
	@scripts/install-deps.sh

native: deps
	cmake --preset native
	cmake --build --preset native

windows: deps
	cmake --preset windows
	cmake --build --preset windows

demo: native
	dist/bin/velbrin demo dist/demo

test: test-native test-windows test-asan test-tsan fuzz-run

test-native: native
	ctest --preset native

# The Windows tests compare the shipped module with the native one, whose
# renders the native build's reference writer produces.
test-windows: native windows
	ctest --preset windows

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

# The command-line renderer's tests run through Debian's uninstrumented
# OpenImageIO, whose thread pool TSan cannot follow; every other test runs.
TSAN_EXCLUDE ?= ^Cli\.

test-tsan: deps
	cmake --preset tsan
	cmake --build --preset tsan
	ctest --preset tsan -E '$(TSAN_EXCLUDE)'

# After the C++ bench, velbrin.render against the C++ path it wraps.
bench: deps
	cmake --preset bench
	cmake --build --preset bench
	build/bench/bench/velbrin_bench
	PYTHONPATH=build/bench/python/dist /usr/bin/python3 bench/python_bench.py \
	  build/bench/bench/velbrin_effect_frame_timer build/bench/host/RQ_Velbrin.so

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz

# Every fuzz target for a bounded time: FUZZ_TEST_SECONDS each inside `make test`,
# FUZZ_SECONDS each with `make fuzz-long FUZZ_SECONDS=...`.
FUZZ_TEST_SECONDS ?= 60
FUZZ_SECONDS ?= 600

fuzz-run: fuzz
	fuzz/run.sh $(FUZZ_TEST_SECONDS)

fuzz-long: fuzz
	fuzz/run.sh $(FUZZ_SECONDS)

clean:
	rm -rf build dist

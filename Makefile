# The two commands of the README: `make` (the main job) and `make test`.
# Everything else lives in CMakePresets.json; these targets only chain presets.

.PHONY: all deps native windows web demo test test-native test-windows test-web test-asan test-tsan bench bench-web fuzz fuzz-run fuzz-long clean

all: deps native windows web demo

deps:
	@scripts/install-deps.sh

native: deps
	cmake --preset native
	cmake --build --preset native

windows: deps
	cmake --preset windows
	cmake --build --preset windows

# The WebAssembly build: dist/npm/velbrin-<version>.tgz and dist/web/index.html.
# The build and test tools come from npm at the versions of web/package-lock.json;
# no browser is downloaded (the tests drive Debian's chromium).
web: deps web/node_modules/.package-lock.json
	cmake --preset wasm
	cmake --build --preset wasm

web/node_modules/.package-lock.json: web/package.json web/package-lock.json
	cd web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund

demo: native
	dist/bin/velbrin demo dist/demo

test: test-native test-windows test-web test-asan test-tsan fuzz-run

test-native: native
	ctest --preset native

# The npm package (installed from its tarball, as a user would) and the page
# in Debian's chromium, against the native velbrin render.
WEB_TEST_DIR := build/wasm/web-test
test-web: native web
	scripts/test-photos.sh build/native/photos
	rm -rf $(WEB_TEST_DIR) && mkdir -p $(WEB_TEST_DIR)
	cd $(WEB_TEST_DIR) && npm init -y >/dev/null && \
	  npm install --offline --no-audit --no-fund $(CURDIR)/dist/npm/velbrin-*.tgz
	VELBRIN_EXE=$(CURDIR)/dist/bin/velbrin VELBRIN_PHOTO_DIR=$(CURDIR)/build/native/photos \
	  VELBRIN_PYTHON_DIR=$(CURDIR)/dist/python VELBRIN_NPM_DIR=$(CURDIR)/$(WEB_TEST_DIR) VELBRIN_PAGE=$(CURDIR)/dist/web/index.html \
	  node --test web/test/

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

# The WebAssembly build against the native path on one thread, and the page's
# preview and full-frame times (bench/RESULTS.md).
bench-web: deps web
	cmake --preset bench
	cmake --build --preset bench --target velbrin_effect_frame_timer velbrin_module
	node bench/web_bench.mjs build/bench/bench/velbrin_effect_frame_timer build/bench/host/RQ_Velbrin.so \
	  build/wasm/web/npm dist/web/index.html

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

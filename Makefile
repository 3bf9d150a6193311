# driftmosaic-b: build, play and test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)

.PHONY: all deps build run test test-release test-asan test-web check-release check-asan check-web asan-build web serve-web bench size clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Builds only what the show needs (the program and its tune, no tests or
# benchmarks) and plays it from the build folder, where the tune lies.
run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target show
	cd $(BUILD) && ./driftmosaic-b $(ARGS)

# Every suite; the later suites' builds overlap the earlier suites' tests.
test: deps
	@tools/test-all.sh

CHECK_RELEASE = cd $(BUILD) && ctest --output-on-failure -j 2
test-release: build
	$(CHECK_RELEASE)
check-release:
	$(CHECK_RELEASE)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDM_SANITIZE=ON -DDM_BENCH=OFF

asan-build: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# fontconfig's process-long caches are not leaks: see tools/lsan.supp.
CHECK_ASAN = cd $(ASAN_BUILD) && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 ctest --output-on-failure -j 2
test-asan: asan-build
	$(CHECK_ASAN)
check-asan:
	$(CHECK_ASAN)

# The browser build (build-web/): its own configure with emscripten's
# toolchain, libraries from Debian's sources built into build-web/deps once,
# the glyph atlas and the tune from the native build.
WEB_BUILD ?= build-web
WEB_PORT  ?= 8000
WEB_ENV    = NODE_PATH=/usr/share/nodejs PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR=$(CURDIR)/$(WEB_BUILD)/deps/prefix/lib/pkgconfig

web: build
	cmake --build $(BUILD) --target glyph_atlas_source
	@tools/web/build-deps.sh $(WEB_BUILD)/deps
	@test -f $(WEB_BUILD)/cmake/build.ninja || $(WEB_ENV) emcmake cmake -S platform/web -B $(WEB_BUILD)/cmake -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DDM_NATIVE_BUILD=$(CURDIR)/$(BUILD) \
	  -DDM_WEB_DEPS=$(CURDIR)/$(WEB_BUILD)/deps/prefix -DDM_SITE_DIR=$(CURDIR)/$(WEB_BUILD)
	$(WEB_ENV) cmake --build $(WEB_BUILD)/cmake -j $(JOBS)

serve-web: web
	@echo "driftmosaic-B in the browser: http://localhost:$(WEB_PORT)/  (Ctrl-C stops the server)"
	cd $(WEB_BUILD) && /usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The core's tests as WebAssembly under node, and the page in headless Chromium.
CHECK_WEB = cd $(WEB_BUILD)/cmake && $(WEB_ENV) ctest --output-on-failure
test-web: web
	$(CHECK_WEB)
check-web:
	$(CHECK_WEB)

bench: build
	$(BUILD)/dm_bench

size: build
	@tools/check-size.sh $(BUILD)/driftmosaic-b $(BUILD)/driftb.mo3

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WEB_BUILD)

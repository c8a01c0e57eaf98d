# The two commands of the README: `make play` and `make test`.
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Warnings as errors: on in CI (.ci/run) and the presets, off for everyone else.
WERROR ?= OFF

WEB_BUILD ?= build-web
WEB_PORT ?= 8080

.PHONY: web serve test-web deps configure build play test test-normal test-asan test-fuzz test-reproducible soak bench bench-latency bench-idle bench-underruns gallery deb android-check clean

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWIMBREL_WERROR=$(WERROR) >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

play: build
	./$(BUILD)/wimbrel $(ARGS)

# The game for the browser (docs/web.md): the desktop build makes the
# resources and the icons, Debian's emscripten the rest, into $(WEB_BUILD)/.
web: configure
	@cmake --build $(BUILD) --target assets appicon -j$(JOBS)
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DWIMBREL_WERROR=$(WERROR) \
	  -DWIMBREL_WEB_RESOURCES=$(abspath $(BUILD))/resources \
	  -DWIMBREL_APPICON=$(abspath $(BUILD))/tools/appicon/appicon \
	  -DWIMBREL_WEB_NOTICES=$(abspath $(BUILD))/copyright >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j$(JOBS)

# The browser tests (tests/web/run.js): Debian's headless Chromium drives the
# web build by touches, over the DevTools protocol on a pipe (tests/web/cdp.js,
# Node's own modules: nothing to fetch from a registry).
test-web: web
	@cmake --build $(BUILD) --target wimbrel screens_json -j$(JOBS)
	node tests/web/run.js --web $(WEB_BUILD) --exe $(BUILD)/wimbrel

# Serves $(WEB_BUILD)/ on http://127.0.0.1:$(WEB_PORT)/ (any static server will do).
serve: web
	@echo "Wimbrel on http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops)"
	@/usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)

test-normal: build
	cd $(BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 300

# clang: its UBSan also catches arithmetic on a null pointer, which gcc's does not.
test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=Debug -DWIMBREL_SANITIZE=ON -DWIMBREL_BENCH=OFF -DWIMBREL_WERROR=$(WERROR) >/dev/null
	@cmake --build $(ASAN_BUILD) -j$(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

# Every parser of outside input under libFuzzer, FUZZ_SECONDS each (clang build in build-fuzz).
FUZZ_SECONDS ?= 60
test-fuzz: deps
	bash scripts/fuzz --seconds $(FUZZ_SECONDS) --resources $(BUILD)/resources --jobs $(JOBS)

# The Debian package built twice from two folders must come out the same bytes.
test-reproducible: deps
	bash tests/package/reproducible-test.sh $(JOBS)

# Last, the browser build and its tests in headless Chromium.
test: test-normal test-asan test-fuzz test-reproducible test-web

# The monkey soak alone, in the sanitizer build (its tests run the same five
# seeds): make soak SOAK_MINUTES=60 SOAK_SEEDS="1 2 3 4 5 6 7 8".
SOAK_MINUTES ?= 20
SOAK_SEEDS ?= 1 2 3 4 5
soak: deps
	bash scripts/soak --build $(ASAN_BUILD) --minutes $(SOAK_MINUTES) --seeds "$(SOAK_SEEDS)" --jobs $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do [ -x $$b ] && $$b; done

# The real window under Xvfb with Mesa's software GL (docs/performance.md).
# Touch to sound: LATENCY_PRESSES presses idle, then again beside
# `stress-ng --cpu <cores>`. Idle cost: IDLE_RUNS runs of the menu and the piano.
LATENCY_PRESSES ?= 500
IDLE_RUNS ?= 5
IDLE_SECONDS ?= 10
UNDERRUN_SECONDS ?= 10
bench-latency: build
	@bash scripts/bench-window latency $(BUILD) $(LATENCY_PRESSES)

bench-idle: build
	@bash scripts/bench-window idle $(BUILD) $(IDLE_RUNS) $(IDLE_SECONDS)

# The mixer's underruns while the window draws hard (see docs/performance.md).
bench-underruns: build
	@bash scripts/bench-window underruns $(BUILD) $(UNDERRUN_SECONDS)

# The README's pictures of every screen, made headless into docs/gallery/.
gallery: build
	@bash scripts/gallery $(BUILD)

# The Debian package, build/wimbrel_<version>_<arch>.deb (cmake/Packaging.cmake).
deb: build
	@cd $(BUILD) && cpack -G DEB

# The Android sources compiled with ANDROID defined (no NDK needed); docs/android.md.
android-check: deps
	@bash scripts/android-check

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz

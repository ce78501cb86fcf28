# The project's entry points. `make run` and `make test` install what a fresh
# Debian 12 machine lacks, configure, build, and then run.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Extra options of the build's configuration; CI sets CMAKE_ARGS=-DTZ_WERROR=ON.
CMAKE_ARGS ?=
# Packages by purpose: building and running, the tests, the benchmarks and fuzzing.
packages = $(shell grep -hv '^\#' $(foreach list,$(1),packaging/packages-$(list).txt))

.PHONY: all build build-programs configure deps deps-test deps-bench deps-web work-dir run run-zephran test test-sanitize fuzz-build fuzz fuzz-smoke pictures web-configure web serve-web test-web test-browser clean

all: build

# Installs those of the listed packages that are missing (apt-get, as root or through sudo).
define install_missing
	@missing=$$(for p in $(call packages,$(1)); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "installing:" $$missing; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,run)
deps-test:
	$(call install_missing,run test)
deps-bench:
	$(call install_missing,run bench)
deps-web:
	$(call install_missing,web)
	@command -v npm > /dev/null || { \
	  if [ "$$(id -u)" = 0 ]; then SUDO=; else SUDO=sudo; fi; \
	  DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -qq --no-install-recommends npm; }
	cd $(BROWSER_TESTS) && npm ci --prefer-offline --no-audit --no-fund

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Only the programs and tools, for running them: no tests, fuzzers or benchmarks.
PROGRAMS := tealwave zephran session tealwave-cut zephran-check
build-programs: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(PROGRAMS)

# The programs run in a working copy of the examples, made on the first run, so
# that what they write (outputs, response.lst, Ctrl+S pictures) stays out of the
# source tree. Remove $(BUILD_DIR)/examples to start again from the examples.
WORK_DIR := $(abspath $(BUILD_DIR))/examples
work-dir:
	@[ -d $(WORK_DIR) ] || tools/copy_examples.sh examples $(WORK_DIR)

run: deps build-programs work-dir
	cd $(WORK_DIR) && $(abspath $(BUILD_DIR))/bin/tealwave

run-zephran: deps build-programs work-dir
	cd $(WORK_DIR) && $(abspath $(BUILD_DIR))/bin/zephran

test: deps-test build
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps-test
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTZ_SANITIZE=ON
	cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS)

# libFuzzer harnesses (fuzz/fuzz_*.cpp), built with clang. `make fuzz` runs each for
# FUZZ_SECONDS on a working copy of its seed corpus; `make fuzz-smoke` runs them briefly.
FUZZ_SECONDS ?= 600
FUZZ_BUILD := build-fuzz
fuzz-build: deps-bench
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DTZ_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) --target fuzz_all -j $(JOBS)

fuzz: fuzz-build
	@for src in fuzz/fuzz_*.cpp; do \
	  name=$$(basename $$src .cpp); corpus=$${name#fuzz_}; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$corpus $(FUZZ_BUILD)/crashes; \
	  cp -r fuzz/corpus/$$corpus/. $(FUZZ_BUILD)/corpus/$$corpus/ 2>/dev/null || true; \
	  echo "== $$name for $(FUZZ_SECONDS) s"; \
	  if $(FUZZ_BUILD)/bin/$$name -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	    -artifact_prefix=$(CURDIR)/$(FUZZ_BUILD)/crashes/$$corpus- -print_final_stats=1 \
	    $(CURDIR)/$(FUZZ_BUILD)/corpus/$$corpus > $(FUZZ_BUILD)/$$name.log 2>&1; then \
	    grep -E 'stat::number_of_executed_units' $(FUZZ_BUILD)/$$name.log; \
	  else \
	    tail -40 $(FUZZ_BUILD)/$$name.log; echo "$$name FAILED (input kept in $(FUZZ_BUILD)/crashes)"; exit 1; \
	  fi; \
	done

fuzz-smoke:
	$(MAKE) fuzz FUZZ_SECONDS=12

# The browser edition, built with emscripten in $(WEB_BUILD) (expat and FreeType for
# it from Debian's source, in $(WEB_BUILD)/expat and $(WEB_BUILD)/freetype), small
# rather than fast. `make web` puts the served files in $(WEB_OUT) (index.html, the
# start page; program.html?program=tealwave or zephran, with what it loads) and the
# single self-contained page $(WEB_OUT)/tealwave-zephran.html, which works from
# file://, and checks them; `make serve-web` serves them on 127.0.0.1 only, port
# WEB_PORT. `make test-web` runs the platform-free test suites and the recorded
# transcripts under node. emcc finds Debian's acorn through NODE_PATH also where
# node itself is not Debian's.
WEB_BUILD := build-web
WEB_OUT := $(abspath $(BUILD_DIR))/web
WEB_PORT ?= 8040
WEB_TESTS ?= OFF
WEB_EXPAT := $(abspath $(WEB_BUILD))/expat/prefix
WEB_FREETYPE := $(abspath $(WEB_BUILD))/freetype/prefix
WEB_ENV := NODE_PATH=/usr/share/nodejs
web-configure: deps-web
	tools/build_wasm_library.sh expat $(WEB_BUILD)/expat
	tools/build_wasm_library.sh freetype $(WEB_BUILD)/freetype
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DTZ_WEB=ON -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -DNDEBUG" -DTZ_WEB_OUTPUT=$(WEB_OUT) \
	  -DEXPAT_INCLUDE_DIR=$(WEB_EXPAT)/include -DEXPAT_LIBRARY=$(WEB_EXPAT)/lib/libexpat.a \
	  -DFREETYPE_INCLUDE_DIR_ft2build=$(WEB_FREETYPE)/include/freetype2 \
	  -DFREETYPE_INCLUDE_DIR_freetype2=$(WEB_FREETYPE)/include/freetype2 \
	  -DFREETYPE_LIBRARY=$(WEB_FREETYPE)/lib/libfreetype.a \
	  -DTZ_WEB_TESTS=$(WEB_TESTS) $(CMAKE_ARGS)

web: web-configure
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target web_page
	tests/web/check_page.py $(WEB_OUT)

serve-web: web
	@echo "serving $(WEB_OUT) at http://127.0.0.1:$(WEB_PORT)/"
	cd $(WEB_OUT) && python3 -m http.server --bind 127.0.0.1 $(WEB_PORT)

test-web:
	$(MAKE) web-configure WEB_TESTS=ON
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	cd $(WEB_BUILD) && ctest --output-on-failure --no-tests=error -j $(JOBS)
	$(MAKE) test-browser

# The browser sessions (tests/browser/): Debian's chromium, headless, driven
# through puppeteer-core (pinned in tests/browser/package-lock.json, installed by
# deps-web) on the page built in $(WEB_OUT) (by test-web, or make web), compared
# with the desktop build's session tool.
BROWSER_TESTS := tests/browser
test-browser: deps deps-web configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target session
	cd $(BROWSER_TESTS) && TZ_WEB_DIR=$(WEB_OUT) TZ_BUILD_DIR=$(abspath $(BUILD_DIR)) \
	  node --test *.test.js

# The README's pictures, from scripted sessions.
pictures: build
	tools/make_pictures.sh $(BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) build-sanitize $(FUZZ_BUILD) $(WEB_BUILD)

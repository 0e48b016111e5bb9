# Quillmar: `make run` builds and starts the program, `make test` builds everything (tests and
# the check that every header compiles on its own) and runs every test.
BUILD      ?= build
BENCHBUILD ?= build-bench
SANBUILD   ?= build-asan
FUZZ_SECONDS ?= 5
# Undefined behaviour and memory errors abort the test that meets them. Leaks are not
# reported: Qt and the font libraries keep caches to the end of the process.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0 \
               UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# A compiler warning in the project's own code fails the build, here as in CI (which also
# shares the compiler cache only with builds of the same flags). Read when a build folder is
# configured: `cmake -B build -DQUILLMAR_WERROR=OFF` (or ON) switches an existing one.
WERROR     ?= ON

.PHONY: all deps configure build build-all run test test-sanitize test-sanitize-ci fuzz bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DQUILLMAR_WERROR=$(WERROR) $(CMAKE_ARGS)

configure: deps $(BUILD)/build.ninja

# The program and the resources it loads at run time; not the tests.
build: configure
	cmake --build $(BUILD) -j $(JOBS) --target quillmar quillmar_resources

build-all: configure
	cmake --build $(BUILD) -j $(JOBS) --target all quillmar_headers

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: starting Quillmar under xvfb-run -a"; \
	  xvfb-run -a $(BUILD)/quillmar; \
	else \
	  $(BUILD)/quillmar; \
	fi

test: build-all
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure

# One clang build serves the sanitizers and the fuzzers: every target carries
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage, and the fuzz
# targets are libFuzzer binaries.
$(SANBUILD)/build.ninja:
	cmake -S . -B $(SANBUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLMAR_FUZZ=ON \
	  -DQUILLMAR_FUZZ_SECONDS=$(FUZZ_SECONDS) -DQUILLMAR_WERROR=$(WERROR) $(CMAKE_ARGS)

# The whole suite in that build, each fuzz target fuzzing for FUZZ_SECONDS too.
test-sanitize: deps $(SANBUILD)/build.ninja
	cmake --build $(SANBUILD) -j $(JOBS)
	cd $(SANBUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure

# CI's share: the parser, server and receive-path tests and the fuzz corpora.
test-sanitize-ci: deps $(SANBUILD)/build.ninja
	cmake --build $(SANBUILD) -j $(JOBS) --target quillmar_sanitize_tests
	cd $(SANBUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) -L sanitize --output-on-failure

# Only the fuzz targets: each replays its corpus, then fuzzes for FUZZ_SECONDS.
fuzz: deps $(SANBUILD)/build.ninja
	cmake --build $(SANBUILD) -j $(JOBS) --target quillmar_fuzz_targets
	cd $(SANBUILD) && $(SANITIZE_ENV) ctest -j $(JOBS) -L fuzz --output-on-failure

bench: deps
	cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCHBUILD) -j $(JOBS)
	@echo "Benchmarks are in $(BENCHBUILD)/bench/"

clean:
	rm -rf $(BUILD) $(BENCHBUILD) $(SANBUILD)

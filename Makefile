# Quillmar: `make run` builds and starts the program, `make test` builds everything (tests and
# the check that every header compiles on its own) and runs every test.
BUILD      ?= build
BENCHBUILD ?= build-bench
SANBUILD   ?= build-asan
TSANBUILD  ?= build-tsan
FUZZ_SECONDS ?= 5
# Undefined behaviour and memory errors abort the test that meets them. Leaks are not
# reported: Qt and the font libraries keep caches to the end of the process.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0 \
               UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# A compiler warning in the project's own code fails the build, here as in CI (which also
# shares the compiler cache only with builds of the same flags). `make test WERROR=OFF`
# switches it off, also in an existing build folder.
WERROR     ?= ON

# What a build folder is made with, and what every make applies to it again: a folder whose
# last arguments differ (WERROR, CMAKE_ARGS) is configured anew before it is built.
MAKE_ARGS    = -G Ninja
MAKE_SANARGS = -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLMAR_FUZZ=ON
EVERY_ARGS    = -DQUILLMAR_WERROR=$(WERROR) $(CMAKE_ARGS)
EVERY_SANARGS = -DQUILLMAR_FUZZ_SECONDS=$(FUZZ_SECONDS) -DQUILLMAR_WERROR=$(WERROR) $(CMAKE_ARGS)
# $(call configure_folder,folder,arguments when made,arguments every time)
configure_folder = @if [ ! -f $(1)/build.ninja ]; then \
	  cmake -S . -B $(1) $(2) $(3) && printf '%s' '$(3)' > $(1)/make-configure-args; \
	elif [ "$$(cat $(1)/make-configure-args 2>/dev/null)" != '$(3)' ]; then \
	  cmake -S . -B $(1) $(3) && printf '%s' '$(3)' > $(1)/make-configure-args; \
	fi

.PHONY: all deps configure configure-sanitize build build-all run test test-sanitize test-sanitize-ci test-thread fuzz bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	$(call configure_folder,$(BUILD),$(MAKE_ARGS),$(EVERY_ARGS))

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

# After CTest's summary: the test functions that skipped, and why (scripts/list-skips).
test: build-all
	status=0; (cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure) || status=$$?; \
	  scripts/list-skips $(BUILD); exit $$status

# One clang build serves the sanitizers and the fuzzers: every target carries
# AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's coverage, and the fuzz
# targets are libFuzzer binaries.
configure-sanitize: deps
	$(call configure_folder,$(SANBUILD),$(MAKE_SANARGS),$(EVERY_SANARGS))

# The whole suite in that build, each fuzz target fuzzing for FUZZ_SECONDS too.
test-sanitize: configure-sanitize
	cmake --build $(SANBUILD) -j $(JOBS)
	status=0; (cd $(SANBUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure) || status=$$?; \
	  scripts/list-skips $(SANBUILD); exit $$status

# CI's share: the parser, server, receive-path and control tests and the fuzz corpora.
test-sanitize-ci: configure-sanitize
	cmake --build $(SANBUILD) -j $(JOBS) --target quillmar_sanitize_tests
	status=0; (cd $(SANBUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) -L sanitize --output-on-failure) || status=$$?; \
	  scripts/list-skips $(SANBUILD); exit $$status

# The HTTP server's tests built with ThreadSanitizer (not part of CI). A test's python and
# curl clients are forked from a process that runs threads already: the child only starts
# another program, so the runtime's warning about it is off.
test-thread: deps
	$(call configure_folder,$(TSANBUILD),-G Ninja -DQUILLMAR_TSAN=ON,-DQUILLMAR_WERROR=$(WERROR) $(CMAKE_ARGS))
	cmake --build $(TSANBUILD) -j $(JOBS) --target tests_remote quillmar_resources
	cd $(TSANBUILD) && TSAN_OPTIONS=halt_on_error=1:die_after_fork=0:suppressions=$(CURDIR)/tests/tsan.supp QT_QPA_PLATFORM=offscreen \
	  ctest -j $(JOBS) -R '^remote/HTTP' --output-on-failure

# Only the fuzz targets: each replays its corpus, then fuzzes for FUZZ_SECONDS.
fuzz: configure-sanitize
	cmake --build $(SANBUILD) -j $(JOBS) --target quillmar_fuzz_targets
	cd $(SANBUILD) && $(SANITIZE_ENV) ctest -j $(JOBS) -L fuzz --output-on-failure

bench: deps
	cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCHBUILD) -j $(JOBS)
	@echo "Benchmarks are in $(BENCHBUILD)/bench/"

clean:
	rm -rf $(BUILD) $(BENCHBUILD) $(SANBUILD)

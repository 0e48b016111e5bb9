# Quillmar: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD      ?= build
BENCHBUILD ?= build-bench
ASANBUILD  ?= build-asan
FUZZBUILD  ?= build-fuzz
FUZZ_SECONDS ?= 5
# Undefined behaviour and memory errors abort the test that meets them. Leaks are not
# reported: Qt and the font libraries keep caches to the end of the process.
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=0 \
               UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build run test test-sanitize test-sanitize-ci fuzz bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: starting Quillmar under xvfb-run -a"; \
	  xvfb-run -a $(BUILD)/quillmar; \
	else \
	  $(BUILD)/quillmar; \
	fi

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(ASANBUILD) -G Ninja -DQUILLMAR_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASANBUILD) -j $(JOBS)
	cd $(ASANBUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) --output-on-failure

# CI's share of it: the parser, server and receive-path tests and the fuzz corpora.
test-sanitize-ci: deps
	cmake -S . -B $(ASANBUILD) -G Ninja -DQUILLMAR_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASANBUILD) -j $(JOBS) --target quillmar_sanitize_tests
	cd $(ASANBUILD) && $(SANITIZE_ENV) QT_QPA_PLATFORM=offscreen ctest -j $(JOBS) -L sanitize --output-on-failure

# libFuzzer builds of the fuzz targets (clang); each fuzzes for FUZZ_SECONDS.
fuzz: deps
	cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUILLMAR_FUZZ=ON \
	  -DQUILLMAR_FUZZ_SECONDS=$(FUZZ_SECONDS) $(CMAKE_ARGS)
	cmake --build $(FUZZBUILD) -j $(JOBS) --target quillmar_fuzz_targets
	cd $(FUZZBUILD) && $(SANITIZE_ENV) ctest -j $(JOBS) -L fuzz --output-on-failure

bench: deps
	cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCHBUILD) -j $(JOBS)
	@echo "Benchmarks are in $(BENCHBUILD)/bench/"

clean:
	rm -rf $(BUILD) $(BENCHBUILD) $(ASANBUILD) $(FUZZBUILD)

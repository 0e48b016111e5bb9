# Quillmar: `make run` builds and starts the program, `make test` builds everything (tests and
# the check that every header compiles on its own) and runs every test.
BUILD      ?= build
BENCHBUILD ?= build-bench
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps configure build build-all run test bench clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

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

bench: deps
	cmake -S . -B $(BENCHBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMAR_BENCH=ON -DBUILD_TESTING=OFF
	cmake --build $(BENCHBUILD) -j $(JOBS)
	@echo "Benchmarks are in $(BENCHBUILD)/bench/"

clean:
	rm -rf $(BUILD) $(BENCHBUILD)

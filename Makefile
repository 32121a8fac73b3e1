# Two commands for a fresh Debian 12 machine: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
# ccache, where installed, makes rebuilds in other clones of the tree cheap; nothing needs it.
CCACHE     := $(shell command -v ccache 2>/dev/null)
LAUNCHER   := $(if $(CCACHE),-DCMAKE_C_COMPILER_LAUNCHER=$(CCACHE) -DCMAKE_CXX_COMPILER_LAUNCHER=$(CCACHE))

.PHONY: run run-web test check deps configure build build-asan build-fuzz test-fuzz bench bench-scale fuzz-long format clean

# brevandt, the desktop workbench; it needs a desktop session (or Xvfb) and says so without one.
# Only the program and what it links are built (its XLS reader runs as a child of itself).
run: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target brevandt
	$(BUILD)/desktop/brevandt

# pallomir, the web tool: serves http://127.0.0.1:8050 and opens it in the default browser.
run-web: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target pallomir
	$(BUILD)/webtool/pallomir

# Every test: the layering and format checks, unit and reader tests under AddressSanitizer and
# UBSan, then a short libFuzzer run.
test: deps check build-asan build-fuzz
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Checks that need no build: every include runs in the direction of the dependencies, and
# every tracked C++ source is laid out as clang-format lays it out.
check:
	scripts/check-layering.py
	scripts/check-format.sh

deps:
	@scripts/install-deps.sh

# The Release tree in $(BUILD); `build` then builds every target in it, benchmarks included.
configure:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(LAUNCHER)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRELMOR_SANITIZE=ON $(LAUNCHER)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

build-fuzz:
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELMOR_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(LAUNCHER)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Benchmarks, on demand: generates the sample tables once, then times the readers.
bench: deps build
	scripts/run-benchmarks.sh $(BUILD)

# The 1,000,000- and 10,000,000-row tables (generated once into bench/out, or taken from
# SCALE_DATA): reading speed, the full batch run and its peak memory, the styled report, and
# the dashboard through the window on the offscreen platform, as one table.
bench-scale: deps build
	scripts/run-bench-scale.sh $(BUILD)

# A long fuzzing run of one target, e.g. `make fuzz-long TARGET=fuzz_csv_reader SECONDS=3600`.
TARGET  ?= fuzz_csv_reader
SECONDS ?= 600
fuzz-long: deps build-fuzz
	mkdir -p $(FUZZ_BUILD)/long_$(TARGET)
	$(FUZZ_BUILD)/fuzz/$(TARGET) -max_total_time=$(SECONDS) -rss_limit_mb=2048 -max_len=1048576 \
	  $(FUZZ_BUILD)/long_$(TARGET) fuzz/corpus/$(TARGET)

format:
	find common desktop webtool tests bench tools fuzz -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)

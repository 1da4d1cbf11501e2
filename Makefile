# The two commands: `make demo` and `make test`. Each installs what is missing, configures a
# Release build in build/ and builds with all cores (JOBS=n: with n); `make demo` builds only
# the library, the program and the tools it needs, `make test` everything with the tests.
BUILD ?= build
JOBS  ?= $(shell nproc)
# more settings for the configuration, e.g. CMAKE_ARGS=-DCALVETRA_WERROR=ON (what CI uses)
CMAKE_ARGS ?=

.PHONY: all deps configure build demo demo-bp test bench docs fuzz sanitize tsan clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo:
	@bash scripts/build-demo.sh $(BUILD) $(JOBS)
	@bash demos/run-leabra-demo.sh $(BUILD)

demo-bp:
	@bash scripts/build-demo.sh $(BUILD) $(JOBS)
	@bash demos/run-demo.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# the script reference in docs/reference, from the type registry: only the tool that writes it
# is built (with the libraries it reads the registry from), not the tests
docs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target calvetra_refdoc
	@$(BUILD)/bin/calvetra_refdoc docs/reference

bench: deps
	@bash bench/vision/install-peer.sh
	@bash bench/audio/install-peer.sh
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALVETRA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@bash bench/run.sh $(BUILD)

# libFuzzer targets (clang, address and undefined-behaviour sanitizers) in build-fuzz/, each run
# for FUZZ_TIME seconds (FUZZ_JOBS at once); what they find goes to build-fuzz/findings/
FUZZ_TIME ?= 180
FUZZ_JOBS ?= 5
TSAN_TESTS ?= Thread|Ucall
fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCALVETRA_FUZZ=ON -DCALVETRA_BUILD_TESTS=OFF >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_make_seeds fuzz_dump fuzz_undo fuzz_weights fuzz_table fuzz_zsc fuzz_prefs fuzz_sound fuzz_actr \
	  fuzz_nifti fuzz_atlas fuzz_image fuzz_views
	@bash scripts/fuzz.sh build-fuzz $(FUZZ_TIME) $(FUZZ_JOBS)

# the whole suite under the address and undefined-behaviour sanitizers
sanitize: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCALVETRA_SANITIZE=address,undefined >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitize/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# the thread tests under the thread sanitizer
tsan: deps
	@cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DCALVETRA_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

clean:
	rm -rf $(BUILD) build-fuzz build-asan build-tsan

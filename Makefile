# The two commands: `make demo` and `make test`. Each installs what is missing, configures a
# Release build in build/ and builds with all cores.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: all deps configure build demo test bench docs clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash demos/run-demo.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# the script reference in docs/reference, from the type registry
docs: build
	@$(BUILD)/bin/calvetra_refdoc docs/reference

bench: deps
	@bash bench/vision/install-peer.sh
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALVETRA_BUILD_BENCH=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)

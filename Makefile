# User entry points. Everything is built with CMake under build/ (and
# build-sanitize/ for the sanitizer run).
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
BUILD ?= build
SAN_BUILD ?= build-sanitize

.PHONY: all deps configure build test demo demo-nmr test-sanitize bench clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The example's files are read from examples/; its output goes to the build
# folder, never into the source tree. DEMO_OUT moves the results of both
# demos elsewhere (the tests run them into a scratch folder of their own).
DEMO_OUT ?= $(BUILD)
demo: build
	@cd examples && $(abspath $(BUILD))/generator/engine/quorvane4 demo.dat $(abspath $(DEMO_OUT))/demo_out.sd
	@echo "The structures are in $(DEMO_OUT)/demo_out.sd"

# Generate every candidate of an unknown C4H8O2 and rank them against its 13C spectrum.
demo-nmr: build
	@./examples/nmr_pipeline/run.sh $(BUILD) $(DEMO_OUT)/demo-nmr
	@echo "The candidates, the signals and the ranking are in $(DEMO_OUT)/demo-nmr/ (candidates.sd, signals.txt, result.txt)"

test-sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

# `make bench LONG=1` adds the long C7H7NO2 row to the generator panel.
bench: build
	@for b in $(BUILD)/bench/*_bench; do \
	  [ -x "$$b" ] || continue; \
	  if [ "$${b##*/}" = generator_bench ] && [ -n "$(LONG)" ]; then "$$b" long; else "$$b"; fi || true; \
	done

clean:
	rm -rf $(BUILD) $(SAN_BUILD)

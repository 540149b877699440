# Plain POSIX make, so that DragonFly's make runs it as well as GNU make.
# The program is built for, and installed under, build/stage, where it
# finds its pictures. Packagers use cmake directly with their own prefix.

BUILD = build
TESTS = OFF
SANITIZE = OFF

all: stage

run: deps-build
	@$(MAKE) stage TESTS=OFF
	$(BUILD)/stage/bin/tonvale

# The whole suite runs twice: in the plain build, and in one built with the
# address and undefined-behaviour sanitizers; then the fuzzer runs for a
# minute. Where a part cannot run, as on a BSD, a line names it and why.
test: deps-test
	@$(MAKE) stage TESTS=ON
	cd $(BUILD) && ctest --output-on-failure
	@cat $(BUILD)/tests/skipped
	@if sh tests/can_run.sh sanitizers; then \
		$(MAKE) stage TESTS=ON SANITIZE=ON BUILD=build-asan && \
		cd build-asan && ctest --output-on-failure; \
	fi
	@if sh tests/can_run.sh fuzzer; then sh tests/fuzz/run.sh 60; fi

# The soak test for an hour.
soak: deps-test
	@$(MAKE) stage TESTS=ON
	python3 tests/soak/soak.py 3600 $(BUILD)/stage $(BUILD)/tests/simkernel

# Measures the installed program beside the least program doing the same
# work; see bench/README.md.
bench:
	@sh tools/deps.sh bench
	bash bench/run.sh

# Fuzzes the settings file loader until interrupted.
fuzz: deps-test
	sh tests/fuzz/run.sh 0

stage:
	@prefix=$$(pwd)/$(BUILD)/stage && \
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$$prefix" \
	    -DTONVALE_TESTS=$(TESTS) -DTONVALE_SANITIZE=$(SANITIZE) \
	    > /dev/null && \
	cmake --build $(BUILD) -j 4 && \
	cmake --install $(BUILD) > /dev/null

deps-build:
	@sh tools/deps.sh build

deps-test:
	@sh tools/deps.sh test

clean:
	rm -rf build build-asan build-fuzz

.PHONY: all run test bench fuzz soak stage deps-build deps-test clean

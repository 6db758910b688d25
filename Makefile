# Top-level commands. `make run` plays the game, `make test` runs every test.
BUILD_DIR     ?= build
SANITIZE_DIR  ?= build-sanitize
FUZZ_DIR      ?= build-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_JOBS     ?= 8
# Empty: every target; else some of them (e.g. "container_fuzz ini_fuzz").
FUZZ_TARGETS  ?=
BUILD_TYPE    ?= RelWithDebInfo
JOBS          ?= $(shell nproc)
PREFIX        ?= /usr/local

.PHONY: all deps configure build run install test test-sanitize bench fuzz clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

run: build
	./$(BUILD_DIR)/game/trv2

# trv2 and trv2-script into $(PREFIX)/bin, the desktop entry and the icons into $(PREFIX)/share.
install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTRV2_SANITIZE=ON -DTRV2_BENCH=OFF > /dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) -- --no-print-directory
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/runner_bench
	bash bench/interpreters/run.sh $(BUILD_DIR)

# Fuzz targets, built with clang; each runs for FUZZ_SECONDS, FUZZ_JOBS at a time.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DTRV2_FUZZ=ON -DTRV2_BENCH=OFF > /dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all -- --no-print-directory
	scripts/run-fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGETS)

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(FUZZ_DIR)

# Top-level commands. `make run` plays the game, `make test` runs every test.
BUILD_DIR     ?= build
SANITIZE_DIR  ?= build-sanitize
BUILD_TYPE    ?= RelWithDebInfo
JOBS          ?= $(shell nproc)

.PHONY: all deps configure build run test test-sanitize bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) > /dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --no-print-directory

run: build
	./$(BUILD_DIR)/game/trv2

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DTRV2_SANITIZE=ON -DTRV2_BENCH=OFF > /dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS) -- --no-print-directory
	ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD_DIR)/bench/runner_bench

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR)

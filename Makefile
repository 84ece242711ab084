# Two commands on a fresh machine: `make run` and `make test`.
# Each installs what is missing, configures, builds, then runs.
# `make install` (DESTDIR, PREFIX) and `make package` (a .deb) use the release build.

JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
BENCH_DIR := build/bench
FUZZ_DIR := build/fuzz
CMAKE_GEN := -G Ninja
PREFIX ?= /usr/local

.PHONY: all deps run test build build-test install package bench fuzz clean

all: build

deps:
	@bash scripts/install-deps

$(RELEASE_DIR)/build.ninja: | deps
	cmake -S . -B $(RELEASE_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQUENDRA_BUILD_TESTS=OFF

build: deps $(RELEASE_DIR)/build.ninja
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: build
	@bash scripts/run

install: build
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --prefix "$(PREFIX)"

package: build
	cd $(RELEASE_DIR) && cpack -G DEB

$(TEST_DIR)/build.ninja: | deps
	cmake -S . -B $(TEST_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DQUENDRA_SANITIZE=ON

build-test: deps $(TEST_DIR)/build.ninja
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BENCH_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DQUENDRA_BUILD_TESTS=OFF -DQUENDRA_BUILD_GUI=OFF -DQUENDRA_BUILD_BENCH=ON
	cmake --build $(BENCH_DIR) -j $(JOBS)
	@bash bench/run-all $(BENCH_DIR)

fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DQUENDRA_BUILD_TESTS=OFF -DQUENDRA_BUILD_GUI=OFF -DQUENDRA_FUZZ=ON
	cmake --build $(FUZZ_DIR) -j $(JOBS)
	@bash fuzz/run-all $(FUZZ_DIR) $${FUZZ_SECONDS:-60}

clean:
	rm -rf build

# make play: install what is missing, build and start the game.
# make test: install what is missing, build with sanitizers and run every test.
JOBS ?= $(shell nproc)

.PHONY: play test build build-test bench clean deps

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPLANKRUNNER_TESTS=OFF -DPLANKRUNNER_BENCH=OFF
	cmake --build build -j $(JOBS)

play: build
	./build/plankrunner $(ARGS)

build-test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPLANKRUNNER_SANITIZE=ON -DPLANKRUNNER_BENCH=OFF
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPLANKRUNNER_TESTS=OFF
	cmake --build build-bench -j $(JOBS)

clean:
	rm -rf build build-test build-bench

# make play: install what is missing, build and start the game.
# make test: install what is missing, build with sanitizers and run every test.
# make fuzz: build the fuzz targets with clang and run each for FUZZ_SECONDS seconds.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# WERROR=ON makes compiler warnings stop the test builds (CI sets it).
WERROR ?= OFF

.PHONY: play test test-plain build build-test build-plain bench fuzz build-fuzz clean deps

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPLANKRUNNER_TESTS=OFF -DPLANKRUNNER_BENCH=OFF
	cmake --build build -j $(JOBS)

play: build
	./build/plankrunner $(ARGS)

build-test: deps
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DPLANKRUNNER_SANITIZE=ON -DPLANKRUNNER_BENCH=OFF -DPLANKRUNNER_WERROR=$(WERROR)
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

# The same suite in an optimised build without sanitizers, where memory faults show differently.
build-plain: deps
	cmake -S . -B build-plain -DCMAKE_BUILD_TYPE=Release -DPLANKRUNNER_BENCH=OFF -DPLANKRUNNER_WERROR=$(WERROR)
	cmake --build build-plain -j $(JOBS)

test-plain: build-plain
	cd build-plain && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DPLANKRUNNER_TESTS=OFF
	cmake --build build-bench -j $(JOBS)

build-fuzz: deps
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANKRUNNER_SANITIZE=ON \
	  -DPLANKRUNNER_FUZZ=ON -DPLANKRUNNER_TESTS=OFF -DPLANKRUNNER_BENCH=OFF
	cmake --build build-fuzz -j $(JOBS)

fuzz: build-fuzz
	scripts/fuzz.sh $(FUZZ_SECONDS)

clean:
	rm -rf build build-test build-plain build-bench build-fuzz build-web build-web-bench

# make web: the game for the browser in build-web/ (libraries for WebAssembly built once and cached).
# make serve: serve build-web/ on this machine and print the address.
# make test-web: build it and play it in headless Chromium.
WEB_PORT ?= 8080
WEB_HOST ?= 127.0.0.1
.PHONY: web serve test-web bench-web

web: deps
	@prefix="$$(bash scripts/install-web-deps.sh)" && \
	export NODE_PATH=/usr/share/nodejs && \
	emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DPLANKRUNNER_TESTS=OFF -DPLANKRUNNER_BENCH=OFF \
	  -DPLANKRUNNER_WEB_PREFIX="$$prefix" && \
	cmake --build build-web -j $(JOBS) --target plankrunner

serve: web
	python3 scripts/serve-web.py build-web $(WEB_PORT) $(WEB_HOST)

test-web: web build
	bash scripts/test-web.sh

# make bench-web: the park and physics frame benchmarks in WebAssembly (node) beside native ones.
bench-web: bench
	@prefix="$$(bash scripts/install-web-deps.sh)" && \
	export NODE_PATH=/usr/share/nodejs && \
	emcmake cmake -S . -B build-web-bench -DCMAKE_BUILD_TYPE=Release -DPLANKRUNNER_TESTS=OFF \
	  -DPLANKRUNNER_WEB_PREFIX="$$prefix" && \
	cmake --build build-web-bench -j $(JOBS) --target bench_park_frame bench_physics_frame
	bash scripts/bench-web.sh

# make run: install what is missing, build, start the window.
# make test: install what is missing, build, run every test (also under ASan and UBSan).
# make bench: the release build with the benchmarks of bench/.
JOBS ?= 2

.PHONY: all deps build run test test-asan bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)

run: build
	@bash scripts/run.sh build/dev/app/korvex

test: deps
	cmake --workflow --preset dev
	cmake --workflow --preset asan

bench: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

clean:
	rm -rf build

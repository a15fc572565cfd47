# Front door. Each target first makes sure the Debian packages are there.
JOBS ?= $(shell nproc)
.PHONY: all deps build build-win32 demo check check-posix check-asan check-tsan check-win32 bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)

demo: build
	scripts/demo build/default

check-posix: build
	ctest --preset default

check-asan: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# Only the tests that call exports on several threads, under ThreadSanitizer.
check-tsan: deps
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

check-win32: build-win32
	ctest --preset win32

check: check-posix check-asan check-tsan check-win32

bench: build
	scripts/bench build/default

fuzz: deps
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz build/fuzz

clean:
	rm -rf build

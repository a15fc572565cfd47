# Front door. Each target first makes sure the Debian packages are there.
JOBS ?= $(shell nproc)
.PHONY: all deps build build-win32 dist-win32 demo install check check-posix check-asan check-tsan check-win32 bench fuzz clean

all: build

deps:
	@scripts/install-deps

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)

build-win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)

# The kit for Windows integrators: build/win32/dist/convkit-VERSION-win32 and its zip.
dist-win32: build-win32
	cmake --build --preset win32 --target dist-win32

demo: build
	scripts/demo build/default

# The library, its header, pkg-config file and CMake package, the tool, its
# manual page and bash completion. DESTDIR is honoured for staged installs.
PREFIX ?= /usr/local
install: build
	cmake --install build/default --prefix $(PREFIX)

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

# The Wine tests compare the DLL with the POSIX build, so both are built.
check-win32: build build-win32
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

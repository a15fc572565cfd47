# Front door. Each target first makes sure the Debian packages it needs are
# there (scripts/install-deps; CONVKIT_NO_DEPS=1 skips that): building,
# installing and the demo need only the build's packages, the tests and the
# Windows leg the rest.
JOBS ?= $(shell nproc)
# One target at a time: each build is parallel inside, and the package
# installs must come before the builds that look for what they install.
.NOTPARALLEL:
PREFIX ?= /usr/local
.PHONY: all deps deps-check deps-deb build build-win32 dist-win32 demo install uninstall deb check-deb \
        check check-posix check-asan check-tsan check-win32 bench fuzz clean

all: build

deps:
	@scripts/install-deps build

deps-check:
	@scripts/install-deps check

deps-deb:
	@scripts/install-deps deb

build: deps
	cmake --preset default -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build --preset default -j $(JOBS)

build-win32: deps-check
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)

# The kit for Windows integrators: build/win32/dist/convkit-VERSION-win32 and its zip.
# Its zip's entries carry the commit's time (a packager's SOURCE_DATE_EPOCH
# wins), so that two builds of one commit give the same kit.
dist-win32: export SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
dist-win32: build-win32
	cmake --build --preset win32 --target dist-win32

demo: build
	scripts/demo build/default

# The library, its header, pkg-config file and CMake package, the tool, its
# manual page and bash completion, stripped. The prefix is the build's own
# (GNUInstallDirs: /usr puts the library in the multiarch folder), so the
# build is configured for it. DESTDIR is honoured for staged installs.
# `make uninstall` removes what the last install put there.
install: build
	cmake --install build/default --strip

uninstall:
	cmake -DBUILD_DIR=build/default -P cmake/install/uninstall.cmake

# Debian packages (libconvkit0, libconvkit-dev, convkit) in build/deb,
# checked with lintian.
deb: deps-deb
	scripts/make-deb build/deb

# The packages installed with apt-get and a program built against them; the
# packages are removed again afterwards.
check-deb: deb
	tests/deb/check-deb-install build/deb

check-posix: deps-check build
	ctest --preset default

check-asan: deps-check
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

# Only the tests that call exports on several threads, under ThreadSanitizer.
check-tsan: deps-check
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan

# The Wine tests compare the DLL with the POSIX build, so both are built.
check-win32: build build-win32
	ctest --preset win32

check: check-posix check-asan check-tsan check-win32

# bench_mux_wine runs the DLL under Wine beside the POSIX build.
bench: deps-check build build-win32
	scripts/bench build/default

fuzz: deps-check
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	scripts/fuzz build/fuzz

clean:
	rm -rf build

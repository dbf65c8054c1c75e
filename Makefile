# SPDX-License-Identifier: GPL-3.0-or-later
# The two entry points: `make run` and `make test`. Each installs the Debian
# packages it is missing (as root), configures, builds and then runs.

BUILD      := build
SANITIZED  := $(BUILD)/sanitize
# LEDORA_CI is given on every configure, so that CI=1 (or its absence) reaches an existing build tree too.
CMAKE_ARGS := -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEDORA_CI=$(if $(CI),ON,OFF)
JOBS       := $(shell nproc 2>/dev/null || echo 2)

BUILD_PACKAGES := cmake g++ make pkg-config qt6-base-dev qt6-svg-dev libgl-dev libx11-dev libxtst-dev libxdamage-dev \
                  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-dejavu-extra qt6-wayland
TEST_PACKAGES  := xvfb xauth openbox xdotool xclip x11-utils python3 faketime util-linux dbus dbus-bin dbus-daemon at-spi2-core \
                  python3-pyatspi python3-gi gir1.2-atspi-2.0 trayer weston qt6-wayland \
                  desktop-file-utils appstream dpkg-dev file imagemagick clang-format git
PACKAGE_PACKAGES := dpkg-dev file
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 wine64-preloader googletest \
                    qt6-base-dev-tools nsis librsvg2-bin python3 unzip xz-utils util-linux

.PHONY: all run test build build-sanitized bench package test-windows package-windows windows-qt format clean \
        deps-build deps-test deps-package deps-windows

all: build

deps-build:
	@tools/install-packages $(BUILD_PACKAGES)

deps-test:
	@tools/install-packages $(BUILD_PACKAGES) $(TEST_PACKAGES)

deps-package:
	@tools/install-packages $(BUILD_PACKAGES) $(PACKAGE_PACKAGES)

# Configured on every run: a tree made earlier takes the options of this one (a run with nothing changed
# configures in a moment and rebuilds nothing).
build: deps-build
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) -DLEDORA_SANITIZED_TREE=$(abspath $(SANITIZED))
	cmake --build $(BUILD) -j $(JOBS)

build-sanitized: deps-build
	cmake -S . -B $(SANITIZED) $(CMAKE_ARGS) -DLEDORA_CORE_ONLY=ON -DLEDORA_SANITIZE=ON
	cmake --build $(SANITIZED) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	    echo "make run needs a desktop: neither DISPLAY nor WAYLAND_DISPLAY is set." >&2; exit 1; fi
	./$(BUILD)/ledora

# The Windows program is built, tested under wine and packaged by tests of this tree (tests/wine).
test: deps-test deps-windows build-sanitized build windows-qt
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

package: deps-package build
	cd $(BUILD) && cpack -G DEB

deps-windows:
	@tools/install-packages $(BUILD_PACKAGES) $(WINDOWS_PACKAGES)

# The Qt for MinGW in the project's cache, unpacked or built once per machine (tools/mingw-qt); without
# one to be had, the whole-program Windows steps are skipped and say what is missing.
windows-qt: deps-windows
	@tools/mingw-qt >/dev/null || [ $$? -eq 2 ]

# Every Windows step on its own: cross-builds, tests under wine, packages, tries the packages.
test-windows: deps-windows windows-qt
	tools/windows-tests

# build/windows-program/packages/quendral-ledora-<version>-win64.zip and -win64-setup.exe
package-windows: deps-windows windows-qt
	tools/windows-tests build-program package

# The Google Benchmark figures of the costs that grow with the list, then the start-up and exit of the
# program against its floors on a private X server (bench/startup.py), and its commands from the key to the
# repaint there at 1,000 and 1,000,000 tasks (bench/repaint.py). Measurements only: nothing fails.
bench: deps-test build
	./$(BUILD)/bench/ledora_bench
	python3 bench/startup.py --build $(BUILD)
	python3 bench/repaint.py --build $(BUILD)

# Lays out every tracked C++ file by .clang-format, as the style.format test expects.
format:
	@tools/install-packages clang-format git
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 $$(command -v clang-format-14 || echo clang-format) -i

clean:
	rm -rf $(BUILD)

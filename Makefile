# The two set-up commands are `make run` and `make test`; both install what
# is missing first. `make ship`, `make install` and `make deb` install only
# what building the program and its package needs.
BUILD      := build
ASAN_BUILD := build-asan
# What ships for Windows; its tests are built apart, in a tree of their own.
WIN_BUILD  := build-windows
WIN_TEST_BUILD := build-windows-tests
# What ships, built apart from the tests and the benchmarks.
SHIP_BUILD := $(BUILD)/ship
VERSION     = $(shell sed -n 's/^project.* VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
WIN_PACKAGE = tailbench-$(VERSION)-win64
GENERATOR  := Ninja
PREFIX     ?= /usr/local
SOURCES     = $(shell find app cli session report saved rtl stats plot probe textutil tailread words tests bench package -name '*.cpp' -o -name '*.h')

.PHONY: all deps deps-ship build ship install deb run test bench startup-cli startup-time format format-check test-asan windows test-windows check-recipes clean

all: build

deps:
	@scripts/install-deps

deps-ship:
	@scripts/install-deps --ship

build: deps
	@cmake -S . -B $(BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
	@cmake --build $(BUILD)

# The program, its modules and the files installed beside them, and nothing
# else: no test or benchmark. The build remembers the prefix: an installed
# copy knows the folder it runs from.
ship: deps-ship
	@cmake -S . -B $(SHIP_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTAILBENCH_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) > /dev/null
	@cmake --build $(SHIP_BUILD)

install: ship
	DESTDIR=$(DESTDIR) cmake --install $(SHIP_BUILD) --strip

# The Debian package, installed under /usr: $(BUILD)/deb/tailbench_<version>_<arch>.deb
deb: ship
	cd $(SHIP_BUILD) && cpack -G DEB -B $(CURDIR)/$(BUILD)/deb

run: build
	./$(BUILD)/tailbench

test: build format-check
	ctest --test-dir $(BUILD) --output-on-failure
	$(MAKE) --no-print-directory test-windows

# LONGER=N runs every case N times as long, to narrow its interval.
LONGER ?= 1
bench: build
	./$(BUILD)/bench/tailbench_bench --longer=$(LONGER)

startup-cli: build
	scripts/startup-cli $(BUILD)/tailbench

startup-time: build
	scripts/startup-time $(BUILD)/tailbench

test-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTAILBENCH_SANITIZE=ON > /dev/null
	@cmake --build $(ASAN_BUILD)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure

# tailbench.exe for 64-bit Windows, cross-built, its installer and its zip:
# $(WIN_BUILD)/$(WIN_PACKAGE).msi installs it for the user who runs it;
# $(WIN_BUILD)/$(WIN_PACKAGE).zip holds the stripped window (tailbench.exe),
# the command line (tailbench.com) and a short README (UTF-8 with a
# byte-order mark and CRLF, so that every Notepad reads it). No test is built.
windows: deps
	@cmake -S . -B $(WIN_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTAILBENCH_TESTS=OFF > /dev/null
	@cmake --build $(WIN_BUILD)
	@rm -rf $(WIN_BUILD)/zip $(WIN_BUILD)/$(WIN_PACKAGE).zip
	@mkdir -p $(WIN_BUILD)/zip/$(WIN_PACKAGE)
	cp $(WIN_BUILD)/shipped/tailbench.exe $(WIN_BUILD)/shipped/tailbench.com \
	  $(WIN_BUILD)/shipped/README.txt $(WIN_BUILD)/zip/$(WIN_PACKAGE)/
	cd $(WIN_BUILD)/zip && zip -qrX ../$(WIN_PACKAGE).zip $(WIN_PACKAGE)

# The Windows build with its tests, in a tree of its own, and the tests run
# under Wine; compare's are checked against the Linux program's words, so
# that is built too.
test-windows: build
	@cmake -S . -B $(WIN_TEST_BUILD) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DTAILBENCH_TESTS=ON > /dev/null
	@cmake --build $(WIN_TEST_BUILD)
	ctest --test-dir $(WIN_TEST_BUILD) --output-on-failure

# The recipes of docs/architecture.md followed in a scratch copy, which is
# then built for Linux and for Windows: minutes, so `make test` only
# compiles what they add or change (Docs.Recipes, Windows.Recipes).
# JOBS=N builds with N jobs.
JOBS ?= 2
check-recipes: deps
	JOBS=$(JOBS) scripts/check-recipes

format: deps
	clang-format -i $(SOURCES)

format-check: deps
	@clang-format --dry-run --Werror $(SOURCES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(WIN_BUILD) $(WIN_TEST_BUILD)

# Thin wrapper over CMake. Every target installs the Debian packages it needs when they are missing.
#
#   make run / demo     build the program alone (Release, no tests) and start it
#   make install        install it under PREFIX (default /usr/local), within DESTDIR if given
#   make uninstall      remove exactly what make install puts there, for the same PREFIX and DESTDIR
#   make package        a Debian package in build-package/, built with Debian's hardening flags and
#                       checked with lintian
#   make test           every test, in the default preset and again under sanitizers; the network
#                       file and importer fuzzers in the fuzz preset where clang is installed
#   make bench          the benchmarks of the path finder, of counting paths (on one thread and on
#                       many) and of the network file
#   make soak           kill -9 at random moments during back-to-back saves, many times over

# What the programs need to build: korvale needs ncursesw alone; korvale-net reads JSON and GraphML
# with nlohmann-json and pugixml and counts paths exactly with GMP.
PROGRAM_PACKAGES := g++ cmake make pkg-config libncurses-dev nlohmann-json3-dev libpugixml-dev libgmp-dev
# Added for the tests, the fuzzer and the benchmarks. The fuzzer's runtime follows the installed
# clang (see deps); without it the fuzz tests are left out.
TEST_PACKAGES := libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang graphviz \
  python3-networkx python3-igraph
# Added for the package: dpkg-buildflags and dpkg-shlibdeps (dpkg-dev), file (CPack finds the
# programs whose libraries dpkg-shlibdeps names with it) and lintian, which checks the package.
PACKAGE_PACKAGES := dpkg-dev file lintian

PREFIX ?= /usr/local
DESTDIR ?=
RELEASE_DIR := build-release
PACKAGE_DIR := build-package
# The presets build with 8 jobs; so do the other builds.
JOBS := 8

.PHONY: all build release deps deps-program deps-package run demo test bench soak install uninstall \
        package clean

all: release
build: release

# Whether package $$p is installed (a package removed but not purged is not).
INSTALLED = dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed'

# Whether clang++ links a fuzzer with the sanitizers (in the folder $$probe): the fuzz preset needs
# it.
FUZZER_LINKS = command -v clang++ >/dev/null && \
  printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }\n' | \
  clang++ -x c++ -fsanitize=fuzzer,address,undefined -o $$probe/fuzzer - 2>/dev/null

# Installs the packages named in $(1) that are missing.
define install-missing
@missing=""; for p in $(1); do $(INSTALLED) || missing="$$missing $$p"; done; \
if [ -n "$$missing" ]; then \
  echo "Installing:$$missing"; \
  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get -o DPkg::Lock::Timeout=300 install -y $$missing; \
fi
endef

deps-program:
	$(call install-missing,$(PROGRAM_PACKAGES))

deps-package: deps-program
	$(call install-missing,$(PACKAGE_PACKAGES))

# The test tools, then the libFuzzer runtime of the clang that is installed (libclang-rt-N-dev for
# clang N), where Debian has one.
deps: deps-program
	$(call install-missing,$(TEST_PACKAGES))
	@version=$$(clang++ -dumpversion 2>/dev/null | cut -d. -f1); p=libclang-rt-$$version-dev; \
	if [ -n "$$version" ] && ! $(INSTALLED); then \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update >/dev/null; \
	  if apt-cache show $$p >/dev/null 2>&1; then \
	    echo "Installing: $$p"; DEBIAN_FRONTEND=noninteractive $$SUDO apt-get -o DPkg::Lock::Timeout=300 install -y $$p; \
	  else \
	    echo "No $$p in the package lists: the fuzz tests are left out"; \
	  fi; \
	fi

# The program alone: Release, without the tests, warnings not fatal.
release: deps-program
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS)

run: release
	./$(RELEASE_DIR)/korvale

# Starts the program in its own folder, which keeps what you save there from one run to the next;
# the sample network DEMO is put there when it is not (load it with 10).
demo: release
	mkdir -p $(RELEASE_DIR)/demo
	[ -e $(RELEASE_DIR)/demo/DEMO ] || cp demo/DEMO $(RELEASE_DIR)/demo/DEMO
	cd $(RELEASE_DIR)/demo && ../korvale

# Stripped release binaries, the compressed manual pages and the documentation folder.
install: release
	DESTDIR="$(DESTDIR)" cmake --install $(RELEASE_DIR) --strip

uninstall: release
	cmake -DBUILD_DIR=$(RELEASE_DIR) -DPREFIX="$(PREFIX)" -DDESTDIR="$(DESTDIR)" -P cmake/uninstall.cmake

# Built apart, with the distribution's flags: fortify, stack protector, format checks, PIE, relro
# and immediate binding. An error or a warning of lintian fails the target.
package: deps-package
	flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $$1; }; \
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(flags CPPFLAGS) $$(flags CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(flags LDFLAGS)" >/dev/null
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack
	lintian --fail-on error,warning $(PACKAGE_DIR)/*.deb

test: deps
	cmake --preset default >/dev/null
	cmake --build --preset default
	ctest --preset default
	@probe=$$(mktemp -d); \
	if $(FUZZER_LINKS); then rm -rf $$probe; \
	  cmake --preset fuzz >/dev/null && cmake --build --preset fuzz && ctest --preset fuzz; \
	else rm -rf $$probe; \
	  echo "No clang++ with libFuzzer and the sanitizers: the fuzz tests are left out"; \
	fi
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan

# The benchmarks of the path enumerator, of counting and ranking paths (on one thread and on
# many) and of the network file (not part of the tests).
bench: deps
	cmake --preset default >/dev/null
	cmake --build --preset default
	./build/bench/korvale_bench
	./build/bench/korvale_path_count_bench
	./build/bench/korvale_parallel_search_bench

# kill -9 at random moments during 200 back-to-back saves, many times over (not part of the tests).
soak: deps
	cmake --preset default >/dev/null
	cmake --build --preset default --target korvale_save_soak
	./build/bench/korvale_save_soak

clean:
	rm -rf build build-asan build-fuzz $(RELEASE_DIR) $(PACKAGE_DIR)

# Thin wrapper over the CMake presets. `make run` and `make test` work on a fresh Debian machine.
PACKAGES := g++ cmake make pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev graphviz \
  nlohmann-json3-dev libpugixml-dev python3-networkx python3-igraph

.PHONY: all deps build run demo test bench install package clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  SUDO=$$( [ "$$(id -u)" = 0 ] || echo sudo ); \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

build: deps
	cmake --preset default >/dev/null
	cmake --build --preset default

run: build
	./build/korvale

# Starts the program in a scratch folder that holds the sample network DEMO (load it with 10).
demo: build
	rm -rf build/demo && mkdir -p build/demo && cp demo/DEMO build/demo/DEMO
	cd build/demo && ../korvale

# The path enumerator's benchmarks (not part of the tests).
bench: build
	./build/bench/korvale_bench

install: build
	cmake --install build

# A Debian package of the program, its tool and their manual pages, in build/.
package: build
	cd build && cpack

test: deps
	cmake --preset default >/dev/null
	cmake --build --preset default
	ctest --preset default
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan

clean:
	rm -rf build build-asan

# make run   - install what is missing, build, start TALO
# make test  - install what is missing, build with sanitizers (warnings are errors), run every test but the slow group
# make slow  - the slow group: crash and soak loops (ctest label "slow")
# make bench - release build, run the benchmarks
# make fuzz  - build the fuzz targets with clang
# make format - format every tracked source; make format-check fails on one that is not
JOBS    ?= $(shell nproc)
DEBUG   := build/debug
RELEASE := build/release
FUZZ    := build/fuzz
# ccache, when installed, spares recompiling what another build already compiled
LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CMAKE   := cmake -G Ninja -Wno-dev $(LAUNCHER)

.PHONY: run test slow bench fuzz deps debug release clean format format-check

SOURCES = git ls-files '*.cpp' '*.h' '*.c'

deps:
	@bash scripts/deps.sh

release: deps
	@$(CMAKE) -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DTALO_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

debug: deps
	@$(CMAKE) -S . -B $(DEBUG) -DCMAKE_BUILD_TYPE=Debug -DTALO_SANITIZE=ON -DTALO_SHARED_LIBS=ON -DTALO_BENCH=OFF -DTALO_WERROR=ON >/dev/null
	@cmake --build $(DEBUG) -j $(JOBS)

run: release
	@if [ -x $(RELEASE)/bin/talo ]; then $(RELEASE)/bin/talo $(ARGS); else echo "talo is not built yet; the libraries are."; fi

test: debug
	@cd $(DEBUG) && ctest -j $(JOBS) --output-on-failure --timeout 300 -LE slow

slow: debug
	@cd $(DEBUG) && ctest --output-on-failure --timeout 3600 -L slow -V

bench: release
	@for b in $(RELEASE)/bin/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2 || exit 1; done

fuzz: deps
	@CC=clang CXX=clang++ $(CMAKE) -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTALO_FUZZ=ON -DTALO_TESTS=OFF -DTALO_BENCH=OFF >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)
	@echo "Fuzz targets are in $(FUZZ)/bin; corpora in tests/fuzz/corpus/<target>."

# The list is taken first, so a failing git fails the target instead of checking nothing.
format:
	@files=$$($(SOURCES)) && echo "$$files" | xargs clang-format -i

format-check: deps
	@files=$$($(SOURCES)) && echo "$$files" | xargs clang-format --dry-run -Werror

clean:
	rm -rf build

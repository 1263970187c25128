# make         install what the build needs, build everything into out/, run the demo
# make check   also install what the tests need, and run the whole test suite
# make bench   install what the benchmarks need, build and run them
OUT   ?= out
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all check configure build demo bench docs clean sanitize check-clang fuzz

all: build demo

$(OUT)/CMakeCache.txt:
	tools/setup-deps build
	cmake -S . -B $(OUT) -G Ninja $(CMAKE_FLAGS)

configure: $(OUT)/CMakeCache.txt

build: configure
	tools/setup-deps build
	cmake --build $(OUT) -j $(JOBS)

demo: build
	tools/demo $(OUT)

check:
	tools/setup-deps build check
	cmake -S . -B $(OUT) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(OUT) -j $(JOBS)
	@test -n "$$(cd $(OUT) && ctest -N | grep -E '^ *Test +#')" || { echo "no tests were built" >&2; exit 1; }
	cd $(OUT) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory sanitize

# make sanitize: the whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own tree (part of make check).  The
# module files and their hosts stay unsanitised there; the memcheck tests of
# the plain tree cover them.  A failed allocation returns NULL as it does
# without the sanitiser (tests reserve more address space than small
# machines have, and skip when they cannot).
ASAN_OUT ?= $(OUT)/asan
sanitize:
	tools/setup-deps build check
	cmake -S . -B $(ASAN_OUT) -G Ninja -DMEXCONV_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_OUT) -j $(JOBS)
	cd $(ASAN_OUT) && ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1:allocator_may_return_null=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# make check-clang: the whole test suite built with clang in its own tree
# (GCC is the reference compiler; clang must build the same code, warning
# free, to the same results).
CLANG_OUT ?= $(OUT)/clang
check-clang:
	tools/setup-deps build check
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_OUT) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(CLANG_OUT) -j $(JOBS)
	cd $(CLANG_OUT) && ctest --output-on-failure -j $(JOBS)

# make fuzz: every libFuzzer harness for FUZZ_SECONDS from its seed corpus,
# built with clang in its own tree; fails on any finding.
FUZZ_SECONDS ?= 90
fuzz:
	tools/setup-deps build check
	tools/fuzz $(FUZZ_SECONDS) $(OUT)/fuzz

# make bench: the benchmarks, in their own build tree, single-threaded.
# colDots runs against OpenBLAS with one thread and OpenBLAS's own choice
# of kernel (no OPENBLAS_CORETYPE or OPENBLAS_L2_SIZE override).
BENCH_OUT ?= $(OUT)/bench
bench:
	tools/setup-deps build bench
	cmake -S . -B $(BENCH_OUT) -G Ninja -DMEXCONV_BENCH=ON -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BENCH_OUT) -j $(JOBS)
	env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 $(BENCH_OUT)/bin/coldots_bench
	OPENBLAS_NUM_THREADS=1 $(BENCH_OUT)/bin/convolve_bench --benchmark_repetitions=5

# docs/treatments.png: the treatment data, checked against the library, drawn
# with gnuplot.
docs:
	tools/setup-deps build docs
	cmake -S . -B $(OUT) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(OUT) -j $(JOBS) --target treatments
	$(OUT)/bin/treatments --data $(OUT)/docs
	gnuplot -e "data='$(OUT)/docs'; output='docs/treatments.png'" docs/treatments.gp

clean:
	rm -rf $(OUT)

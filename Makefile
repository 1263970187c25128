# make          install what the build needs (GNU Octave and its development
#               files included), build everything into out/, run the demo
# make check    also install what the tests need, and run the whole test suite
# make install  install the build under PREFIX (default $HOME/.local)
# make bench    install what the benchmarks need, build and run them
# The trees are the configure presets of CMakePresets.json (default,
# sanitize, clang, release, fuzz), each placed at its folder below OUT.
OUT   ?= out
JOBS  ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= $(HOME)/.local

.PHONY: all check configure build demo install bench bench-octave bench-classes bench-pyramid bench-parallel docs clean sanitize check-clang fuzz

all: build demo

# The tree is configured on every build (a second or so), so that a GNU
# Octave installed since the last one is found and its native modules built.
configure:
	tools/setup-deps build --optional native
	cmake --preset default -B $(OUT) $(CMAKE_FLAGS)

build: configure
	@echo "Building into $(OUT)/ (a few minutes the first time, seconds after)"
	cmake --build $(OUT) -j $(JOBS)

demo: build
	tools/demo $(OUT)

# make install: the library, headers, modules, the Octave folder, the CMake
# package and the pkg-config file under PREFIX.  A prefix inside the checkout
# would have the tree install into its own sources, so it is refused.
install: build
	@case "$$(realpath -m '$(PREFIX)')/" in "$$(realpath .)"/*) \
	  echo "make install: PREFIX=$(PREFIX) lies inside this checkout; pick a folder outside it" >&2; exit 1;; esac
	cmake --install $(OUT) --prefix "$(PREFIX)"
	@if [ -d "$(PREFIX)/lib/mexconv/octave" ]; then \
	  echo "Octave folder: $(PREFIX)/lib/mexconv/octave; start Octave on it with: octave --no-history --path $(PREFIX)/lib/mexconv/octave"; fi

check:
	@echo "make check: builds and runs the whole suite in $(OUT), then again with ASan and UBSan in $(ASAN_OUT) (about 6 minutes)"
	tools/setup-deps build check
	cmake --preset default -B $(OUT) $(CMAKE_FLAGS)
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
	cmake --preset sanitize -B $(ASAN_OUT) $(CMAKE_FLAGS)
	cmake --build $(ASAN_OUT) -j $(JOBS)
	cd $(ASAN_OUT) && ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1:allocator_may_return_null=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

# make check-clang: the whole test suite built with clang in its own tree
# (GCC is the reference compiler; clang must build the same code, warning
# free, to the same results).
CLANG_OUT ?= $(OUT)/clang
check-clang:
	tools/setup-deps build check
	cmake --preset clang -B $(CLANG_OUT) $(CMAKE_FLAGS)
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
# of kernel (no OPENBLAS_CORETYPE or OPENBLAS_L2_SIZE override).  Every
# bench-* target builds in BENCH_OUT, a Release tree; its folder name must
# not be one the tree in $(OUT) builds into (out/bench is that tree's bench/
# folder), which the configure step of either tree refuses.
BENCH_OUT ?= $(OUT)/release
bench:
	tools/setup-deps build bench
	cmake --preset release -B $(BENCH_OUT) $(CMAKE_FLAGS)
	cmake --build $(BENCH_OUT) -j $(JOBS)
	env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 $(BENCH_OUT)/bin/coldots_bench
	OPENBLAS_NUM_THREADS=1 $(BENCH_OUT)/bin/convolve_bench --benchmark_repetitions=5
	$(MAKE) --no-print-directory bench-octave
	$(MAKE) --no-print-directory bench-classes
	$(MAKE) --no-print-directory bench-pyramid
	$(MAKE) --no-print-directory bench-parallel

# make bench-octave: what a call costs in Octave (the modules of the bench
# tree: the native build where it exists), against filter2, conv2, imfilter,
# impyramid and A'*A, beside zeros() of the result's size and the library's
# own time, single-threaded, the best of OCTAVE_ROUNDS interleaved rounds
# (part of make bench).
OCTAVE_ROUNDS ?= 7
bench-octave:
	tools/setup-deps build bench octave
	cmake --preset release -B $(BENCH_OUT) $(CMAKE_FLAGS)
	cmake --build $(BENCH_OUT) -j $(JOBS)
	TZ=UTC OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 tools/octave --out $(BENCH_OUT) \
	  --path $(BENCH_OUT)/octave-renamed \
	  bench/octave_calls/octave_bench.m $(BENCH_OUT)/bin/library_time $(OCTAVE_ROUNDS)

# make bench-classes: convReduce on single and uint8 images against the
# same call on doubles, in the library (at AVX-512 and AVX2) and from
# Octave, where imfilter on the same class is timed beside it; medians and
# ranges of CLASS_ROUNDS paired interleaved ratios (part of make bench).
CLASS_ROUNDS ?= 11
bench-classes:
	tools/setup-deps build bench octave
	cmake --preset release -B $(BENCH_OUT) $(CMAKE_FLAGS)
	cmake --build $(BENCH_OUT) -j $(JOBS)
	$(BENCH_OUT)/bin/class_bench $(CLASS_ROUNDS)
	TZ=UTC OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 tools/octave --out $(BENCH_OUT) \
	  bench/octave_calls/class_bench.m $(CLASS_ROUNDS)

# make bench-pyramid: 5-level pyramids of a 2048 x 2048 image in Octave, the
# pyramid functions against impyramid and conv2, single-threaded, the best of
# PYRAMID_ROUNDS interleaved rounds (part of make bench).
PYRAMID_ROUNDS ?= 7
bench-pyramid:
	tools/setup-deps build bench
	cmake --preset release -B $(BENCH_OUT) $(CMAKE_FLAGS)
	cmake --build $(BENCH_OUT) -j $(JOBS)
	TZ=UTC OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 \
	  tools/octave --out $(BENCH_OUT) --path bench/octave bench/octave/pyramid_bench.m $(PYRAMID_ROUNDS)

# make bench-parallel: a batch of images through pyramids on 1, 2, 4, 8 and
# all cores with Octave's parallel package (parcellfun), on the modules of
# the build tree.
bench-parallel: build
	tools/setup-deps parallel
	TZ=UTC tools/octave --out $(OUT) --path bench/parallel bench/parallel/pyramid_batch.m

# docs/treatments.png: the treatment data, checked against the library, drawn
# with gnuplot.  docs/pyramid.png: a zone plate and its pyramids, made in
# Octave by the pyramid functions (docs/pyramid_picture.m).
docs:
	tools/setup-deps build docs
	cmake --preset default -B $(OUT) $(CMAKE_FLAGS)
	cmake --build $(OUT) -j $(JOBS) --target treatments treatment_checks
	$(OUT)/bin/treatment_checks
	$(OUT)/bin/treatments --data $(OUT)/docs
	gnuplot -e "data='$(OUT)/docs'; output='docs/treatments.png'" docs/treatments.gp
	cmake --build $(OUT) -j $(JOBS)
	tools/octave --out $(OUT) --path docs --eval "imwrite(pyramid_picture(), 'docs/pyramid.png')"

clean:
	rm -rf $(OUT)

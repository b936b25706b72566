#!/usr/bin/env bash
# Builds Velomar and runs its tests.
#   ./test.sh              fast tests (the default label)
#   ./test.sh --all        fast and slow tests (only --all builds the slow test programs)
#   ./test.sh --sanitize   fast tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#   ./test.sh --tsan       fast tests built with ThreadSanitizer (e.g. ./test.sh --tsan -- -R GuidanceInfo)
# Extra arguments after "--" go to ctest (for example: ./test.sh -- -R String).
set -euo pipefail
cd "$(dirname "$0")"

build_dir="build"
build_target=all
cmake_args=()
ctest_label=(-LE slow)
while [ $# -gt 0 ]; do
  case "$1" in
    --all) ctest_label=() ;;
    --sanitize) build_dir="build-sanitize"; build_target=fast_tests; cmake_args+=(-DVELOMAR_SANITIZE=ON); sanitize_clang=1 ;;
    --tsan) build_dir="build-tsan"; build_target=fast_tests; cmake_args+=(-DVELOMAR_TSAN=ON) ;;
    --) shift; break ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
  shift
done

# Debug information and compile units, as ./run.sh gives them (scripts/build-options.sh).
source scripts/build-options.sh
cmake_args+=("${velomar_build_options[@]}")
# VELOMAR_TEST_SHARDS=N (CI): each test program runs as N CTest tests, each a share of its cases,
# instead of one process per case (0, the default, keeps a CTest test per case for ctest -R).
cmake_args+=(-DVELOMAR_TEST_SHARDS="${VELOMAR_TEST_SHARDS:-0}")

scripts/ensure-packages.sh
# The AddressSanitizer build compiles with clang unless the caller names a compiler: clang compiles
# the instrumented code in half the time GCC takes, and the normal build keeps GCC, so each
# compiler's warnings are seen. A build folder made with the other compiler is configured anew.
if [ "${sanitize_clang:-0}" = 1 ] && [ -z "${CXX:-}" ] && command -v clang++ > /dev/null; then
  export CC=clang CXX=clang++
  if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++" "$build_dir/CMakeCache.txt"; then
    rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
  fi
fi
# Dependencies point downwards: a library that includes a folder listed after its own fails here.
scripts/check-layers.sh
# The files of a test program compile together: no name may be declared by two of them.
scripts/check-test-names.py
# Let ccache share results between checkouts in different folders (a fresh CI clone reuses them).
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# VELOMAR_JOBS=N: build and test with N jobs instead of one a core (several checkouts building at once).
jobs="${VELOMAR_JOBS:-$(nproc)}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cmake_args[@]}"
# The sanitizer builds make only what the fast tests run (unless --all): the normal build proves
# that the tools compile. The slow test programs are built with --all, which runs them.
[ ${#ctest_label[@]} -gt 0 ] || build_target="all slow_tests"
# Built for the fast tests only, each slow test program not built stands in CTest as a placeholder
# that cannot run (without the slow label): it is no test of the fast ones.
unbuilt=()
if [ ${#ctest_label[@]} -gt 0 ]; then unbuilt=(-E '_slow_tests_NOT_BUILT$'); fi
# shellcheck disable=SC2086 # the targets are words
cmake --build "$build_dir" -j "$jobs" --target $build_target
ctest --test-dir "$build_dir" "${ctest_label[@]}" ${unbuilt[@]+"${unbuilt[@]}"} -j "$jobs" --output-on-failure "$@"

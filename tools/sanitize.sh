#!/usr/bin/env bash
# Builds the library and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the tests. Qt and QScintilla are not
# instrumented; what they leak at exit is theirs (see tools/lsan.supp).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVIK_SANITIZE_BUILD_DIR:-$here/build-sanitize}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DZORVIK_SANITIZE=ON -DZORVIK_BENCH=OFF
cmake --build "$build" -j"$(nproc)"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tools/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure

#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a fixed number of inputs,
# starting from its seed corpus in fuzz/corpus/<name>.
#   tools/fuzz.sh [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVIK_FUZZ_BUILD_DIR:-$here/build-fuzz}
runs=${1:-100000}

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_COMPILER=clang -DZORVIK_FUZZ=ON
cmake --build "$build" -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
for target in "$build"/fuzz/fuzz_*; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  corpus="$here/fuzz/corpus/$name"
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "fuzzing $name for $runs runs"
  "$target" -runs="$runs" -max_len=4096 -seed=68 "$work" 2>&1 | tail -n 2
  rm -rf "$work"
done
echo "fuzzing done"

#!/bin/bash
# Builds the libFuzzer targets (clang) and runs each on its seeds.
#   fuzz/run.sh [seconds]   each target runs for at most that long (default 60)
# QIR_FUZZ_BUILD_DIR names the build folder (default build-fuzz). New inputs a
# run finds go to a scratch folder, removed after each target (and on any
# exit); a target's output is kept in <build folder>/<target>.log. An input
# that runs longer than TIMEOUT (30 s) fails as a hang. The seeds take well
# under half a second under the sanitizers, but mutated event scripts that
# fill the view with gradient boxes frame after frame have taken 4 s on an
# idle machine, so the limit leaves room for a loaded two-core one.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH=${1:-60}
BUILD=${QIR_FUZZ_BUILD_DIR:-build-fuzz}
TIMEOUT=30
cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
scratch=""
trap '[ -n "$scratch" ] && rm -rf "$scratch"' EXIT
for f in "$BUILD"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "$corpus"
  scratch=$(mktemp -d)
  echo "$name: ${SECONDS_EACH} s"
  "$f" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -max_len=65536 "$scratch" "$corpus" >/dev/null 2>"$BUILD/$name.log" \
    || { tail -50 "$BUILD/$name.log"; exit 1; }
  rm -rf "$scratch"
  scratch=""
done
echo "fuzzing passed"

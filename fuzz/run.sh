#!/bin/bash
# Builds the libFuzzer targets (clang) and runs them.
#   fuzz/run.sh             the check CI runs: each target replays every input of
#                           its corpus, then MUTATIONS mutations from a fixed seed,
#                           one process a target without address randomisation,
#                           so the same code and corpus run the same inputs every
#                           time; targets run side by side, one a core
#   fuzz/run.sh SECONDS     open-ended: each target in turn mutates at random for
#                           that long
# QIR_FUZZ_BUILD_DIR names the build folder (default build-fuzz);
# QIR_FUZZ_TARGETS limits the run to the named targets ("events map").
# A target's output is kept in <build folder>/logs/<target>.log, an input that
# fails it in <build folder>/finds/. New inputs an open-ended run finds go to a
# scratch folder, removed after each target (and on any exit); inputs slower
# than SLOW seconds are kept in <build folder>/finds/ as slow-unit-* and named
# at the end. An input kept in fuzz/corpus/ is to take under SLOW seconds
# sanitized on an idle core; one fails a run as a hang only after TIMEOUT
# seconds, which leaves room for a loaded two-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."
MUTATIONS=3000
SEED=1
TIMEOUT=30
SLOW=5
BUILD=${QIR_FUZZ_BUILD_DIR:-build-fuzz}
mode=check
if [ $# -gt 0 ]; then
  [[ "$1" =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run.sh [SECONDS]" >&2; exit 2; }
  mode=open
  SECONDS_EACH=$1
fi
cmake -S fuzz -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
mkdir -p "$BUILD/logs" "$BUILD/finds"
targets=()
for f in "$BUILD"/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  if [ -n "${QIR_FUZZ_TARGETS:-}" ] && [[ " $QIR_FUZZ_TARGETS " != *" ${name#fuzz_} "* ]]; then continue; fi
  targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz target to run" >&2; exit 1; }

# Heap and code addresses feed libFuzzer's comparison tables, so the check runs
# with address randomisation off where the kernel allows it.
norandom=(setarch "$(uname -m)" -R)
"${norandom[@]}" true 2>/dev/null || { echo "setarch -R is refused here: mutations may differ between runs" >&2; norandom=(); }

# check TARGET: the corpus in name order, then the mutations; no clock is read
# except by the hang limit.
check() {
  local name=$1 corpus=fuzz/corpus/${1#fuzz_} list="$BUILD/logs/$1.inputs"
  local log="$BUILD/logs/$name.log" start=$SECONDS inputs=0
  local args=(-seed="$SEED" -timeout="$TIMEOUT" -max_len=65536 -reload=0 -print_final_stats=1
    -artifact_prefix="$BUILD/finds/$name-")
  if [ -d "$corpus" ]; then
    find "$corpus" -type f | LC_ALL=C sort | paste -sd, > "$list"
    inputs=$(find "$corpus" -type f | wc -l)
  fi
  [ "$inputs" -gt 0 ] && args+=(-seed_inputs=@"$list")
  if "${norandom[@]}" "$BUILD/$name" "${args[@]}" -runs=$((inputs + MUTATIONS)) >"$log" 2>&1; then
    echo "$name: $inputs inputs, $(awk '/number_of_executed_units/{print $2}' "$log") runs, $((SECONDS - start)) s"
  else
    echo "$name FAILED ($((SECONDS - start)) s), the input is in $BUILD/finds/:"
    tail -50 "$log"
    return 1
  fi
}

if [ "$mode" = check ]; then
  failed=0
  for name in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n || failed=1; done
    check "$name" &
  done
  while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || failed=1; done
  wait || failed=1
  [ $failed = 0 ] || { echo "fuzzing failed"; exit 1; }
  echo "fuzzing passed: ${#targets[@]} targets, each its corpus and $MUTATIONS mutations from seed $SEED"
  exit 0
fi

touch "$BUILD/logs/.open-start"
scratch=""
trap '[ -n "$scratch" ] && rm -rf "$scratch"' EXIT
for name in "${targets[@]}"; do
  corpus=fuzz/corpus/${name#fuzz_}
  mkdir -p "$corpus"
  scratch=$(mktemp -d)
  echo "$name: ${SECONDS_EACH} s"
  "$BUILD/$name" -max_total_time="$SECONDS_EACH" -timeout="$TIMEOUT" -report_slow_units="$SLOW" -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$BUILD/finds/$name-" "$scratch" "$corpus" >/dev/null 2>"$BUILD/logs/$name.log" \
    || { tail -50 "$BUILD/logs/$name.log"; echo "the input is in $BUILD/finds/"; exit 1; }
  rm -rf "$scratch"
  scratch=""
done
slow=$(find "$BUILD/finds" -name '*slow-unit-*' -newer "$BUILD/logs/.open-start" 2>/dev/null || true)
[ -z "$slow" ] || { echo "inputs slower than $SLOW s (mend them as finds):"; echo "$slow"; }
echo "fuzzing passed"

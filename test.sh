#!/bin/bash
# Builds Qir and runs every test. QIR_SANITIZE=ON builds with ASan+UBSan.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh test
BUILD_DIR=${QIR_BUILD_DIR:-build-test}
# The tests are compiled as a unity build (tests/CMakeLists.txt): they build in about a third of the time.
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIR_SANITIZE="${QIR_SANITIZE:-OFF}" -DQIR_WERROR="${QIR_WERROR:-ON}" \
  -DQIR_UNITY_TESTS=ON >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"

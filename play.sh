#!/bin/bash
# Builds Qir and its sample game, then starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh play
BUILD_DIR=${QIR_BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQIR_BUILD_TESTS=OFF -DQIR_BUILD_BENCH=OFF -DQIR_WERROR=OFF >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target qir sample_data
exec "$BUILD_DIR/game/qir" "$@"

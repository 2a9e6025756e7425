#!/bin/bash
# Installs the Debian 12 ("bookworm") packages Qir needs, when missing.
#   scripts/deps.sh play   what building and playing the game needs
#   scripts/deps.sh test   that, and what the tests, benchmarks and fuzz targets need
set -euo pipefail
SET=${1:-}
PLAY=(
  build-essential cmake pkg-config ccache
  libsdl2-dev libmpg123-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libfreetype-dev fonts-arphic-uming
  lame ffmpeg
)
TEST=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
)
case "$SET" in
  play) PACKAGES=("${PLAY[@]}") ;;
  test) PACKAGES=("${PLAY[@]}" "${TEST[@]}") ;;
  *)
    echo "usage: $0 play|test" >&2
    exit 2
    ;;
esac
missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
else
  echo "Qir needs these Debian packages. Please run:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi

#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the stand-in host need, or the packages
# named as arguments (after --with-recommends: with the packages they recommend). Idempotent:
# installs nothing when every package is already present.
set -euo pipefail
recommends=--no-install-recommends
if [ "${1:-}" = --with-recommends ]; then
  recommends=--install-recommends
  shift
fi
packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libsndfile1-dev libcairo2-dev libstb-dev libx11-dev fonts-roboto-unhinted
  xvfb xdotool binutils
  clang libclang-rt-14-dev
)
if (($#)); then packages=("$@"); fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y "$recommends" "${missing[@]}"
fi

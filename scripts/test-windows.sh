#!/usr/bin/env bash
# The Windows build: installs Debian's MinGW-w64 cross compiler and Wine, cross-builds Tulvo.dll,
# tulvo-host.exe and the Windows suites, checks the module's exports, runs the suites under Wine and
# compares the Windows host's output with the Linux host's (build/, built first when missing).
# Extra arguments go to the Windows build's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine64 googletest)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=${TULVO_WINDOWS_BUILD_DIR:-build-win}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$build"

# Wine without a display, its prefix in the build folder, the Mono and Gecko installers skipped. The
# server and the prefix are set up once with their output away from the tests' pipes, which Wine's
# helper processes would otherwise hold open.
export WINEPREFIX="$root/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine64=$(grep -m1 '^TULVO_WINE64:' "$build/CMakeCache.txt" | cut -d= -f2-)
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -p >/dev/null 2>&1 </dev/null
"$wine64" wineboot -i >/dev/null 2>&1 </dev/null

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

#!/usr/bin/env bash
# Set-up, build and the main job: the stand-in host loads the module and renders its built-in
# stereo test signal through the effect into out/tulvo.wav. Extra arguments go to the render command
# (for example --set Drive=12 --set Oversample=1).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
mkdir -p out
./build/host/tulvo-host render --out out/tulvo.wav "$@"

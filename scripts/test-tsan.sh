#!/usr/bin/env bash
# The test that drives one instance and its editor from four threads, built alone with
# ThreadSanitizer. Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
build=${TULVO_BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTULVO_TSAN=ON "$@"
cmake --build "$build" --target tulvo_editor_threads_tests
# Any report fails the run. ThreadSanitizer's shadow memory needs the fixed address layout that
# setarch -R gives on kernels with a wide address randomisation.
TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" \
  setarch "$(uname -m)" -R "$build/tests/editor/tulvo_editor_threads_tests"

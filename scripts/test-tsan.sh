#!/usr/bin/env bash
# Under ThreadSanitizer, built alone: the test that drives one instance and its editor from four
# threads, and the module's load tests (creations on worker threads, unloading, exit after unload).
# Extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
build=${TULVO_BUILD_DIR:-build-tsan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTULVO_TSAN=ON "$@"
cmake --build "$build" --target tulvo_editor_threads_tests tulvo_module_load_tests
# Any report fails the run. ThreadSanitizer's shadow memory needs the fixed address layout that
# setarch -R gives on kernels with a wide address randomisation.
for suite in editor/tulvo_editor_threads_tests module/tulvo_module_load_tests; do
  TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" setarch "$(uname -m)" -R "$build/tests/$suite"
done

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own (build-fuzz unless TULVO_FUZZ_BUILD_DIR says otherwise) and runs each for
# TULVO_FUZZ_SECONDS (20) from its seed corpus in tests/fuzz/corpus/<target>. New inputs go to a
# scratch corpus in the build folder; the committed seeds stay as they are. A crash or a broken
# invariant fails the script, with the reproducer in the log (and in <build>/fuzz-artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
build=${TULVO_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${TULVO_FUZZ_SECONDS:-20}
targets=(state_chunk parameter_values editor_input audio_file)

# Coverage for libFuzzer in every target, the module included. The sanitizers' and libFuzzer's
# run times live in the fuzz programs, so the module leaves their symbols to the program that
# loads it (-z undefs overrides the module's own --no-undefined, as it comes last).
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DCMAKE_CXX_STANDARD_LIBRARIES=-Wl,-z,undefs \
  -DTULVO_SANITIZE=ON -DTULVO_FUZZ=ON
cmake --build "$build" ${TULVO_FUZZ_JOBS:+-j "$TULVO_FUZZ_JOBS"} --target "${targets[@]/#/tulvo_fuzz_}"

# Leaks of the audio reader's codec libraries are theirs, not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/fuzz/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

artifacts="$build/fuzz-artifacts"
rm -rf "$artifacts"
mkdir -p "$artifacts"
failed=()
for target in "${targets[@]}"; do
  scratch="$build/fuzz-corpus/$target"
  mkdir -p "$scratch"
  echo "== fuzzing $target for ${seconds} s"
  if ! "$build/tests/fuzz/tulvo_fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$scratch" "tests/fuzz/corpus/$target"; then
    failed+=("$target")
    for reproducer in "$artifacts/$target"-*; do
      [ -f "$reproducer" ] || continue
      echo "== reproducer $reproducer (base64):"
      base64 "$reproducer"
    done
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"

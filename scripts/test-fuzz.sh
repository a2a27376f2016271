#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in a build
# folder of their own (build-fuzz unless TULVO_FUZZ_BUILD_DIR says otherwise) and runs each from its
# seed corpus in tests/fuzz/corpus/<target>: the state chunk for TULVO_FUZZ_STATE_RUNS (10000)
# inputs, the others for TULVO_FUZZ_SECONDS (20) each. New inputs go to a scratch corpus in the build
# folder; the committed seeds stay as they are. A crash, a broken invariant or a state run of fewer
# inputs fails the script, with the reproducer in the log (and in <build>/fuzz-artifacts).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
build=${TULVO_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${TULVO_FUZZ_SECONDS:-20}
# The state target's inputs each make an instance and render (milliseconds under the sanitizers), so
# it runs a number of inputs, not a time, in which a loaded machine would run too few.
state_runs=${TULVO_FUZZ_STATE_RUNS:-10000}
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
  log="$build/fuzz-$target.log"
  mkdir -p "$scratch"
  if [ "$target" = state_chunk ]; then
    budget=(-runs="$state_runs")
    echo "== fuzzing $target for $state_runs inputs"
  else
    budget=(-max_total_time="$seconds")
    echo "== fuzzing $target for ${seconds} s"
  fi
  if ! "$build/tests/fuzz/tulvo_fuzz_$target" "${budget[@]}" -timeout=10 -rss_limit_mb=2048 \
    -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
    "$scratch" "tests/fuzz/corpus/$target" 2>&1 | tee "$log"; then
    failed+=("$target")
    for reproducer in "$artifacts/$target"-*; do
      [ -f "$reproducer" ] || continue
      echo "== reproducer $reproducer (base64):"
      base64 "$reproducer"
    done
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9]*\)$/\1/p' "$log")
  echo "== $target ran ${runs:-no} inputs"
  if [ "$target" = state_chunk ] && ((${runs:-0} < state_runs)); then
    echo "== $target ran fewer than $state_runs inputs"
    failed+=("$target")
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzzing passed: ${targets[*]}"

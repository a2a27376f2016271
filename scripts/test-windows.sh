#!/usr/bin/env bash
# The Windows build: installs Debian's MinGW-w64 cross compiler and Wine, builds cairo and pixman for
# it from Debian's sources (scripts/windows-cairo.sh), cross-builds Tulvo.dll, tulvo-host.exe and the
# Windows suites, checks the module's exports, runs the suites under Wine and compares the Windows
# host's renders and editor pictures with the Linux host's (build/, built first when missing).
# Extra arguments go to the Windows build's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

# The cross compiler, Wine and GoogleTest's sources, besides the Linux build's packages for its
# font and the comparison; meson, patch and xz for cairo's and pixman's sources.
./scripts/setup-debian.sh
./scripts/setup-debian.sh g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest meson patch xz-utils
# Wine as it runs here: with the libraries it recommends.
./scripts/setup-debian.sh --with-recommends wine64

build=${TULVO_WINDOWS_BUILD_DIR:-build-win}
./scripts/windows-cairo.sh "$build/cairo"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DTULVO_CAIRO_DIR="$root/$build/cairo" "$@"
cmake --build "$build"

# Wine without a display, its prefix in the build folder, the Mono and Gecko installers skipped. The
# server and the prefix are set up once with their output away from the tests' pipes, which Wine's
# helper processes would otherwise hold open.
export WINEPREFIX="$root/$build/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cached() { grep -m1 "^$1:" "$build/CMakeCache.txt" | cut -d= -f2-; }
wine64=$(cached TULVO_WINE64)
wineserver=$(cached TULVO_WINESERVER)
mkdir -p "$WINEPREFIX"
stop_wine() {
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
}
stop_wine # a server left by an interrupted run
trap stop_wine EXIT
"$wineserver" -p >/dev/null 2>&1 </dev/null
"$wine64" wineboot -i >/dev/null 2>&1 </dev/null

ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The Windows host against the Linux host: the same description, the same state files and, for each
# case, renders of the same input compared sample by sample. The input is the Linux host's render of
# its built-in signal, also relabelled as 44.1 and 96 kHz.
linux=${TULVO_BUILD_DIR:-build}
if [ ! -f "$linux/build.ninja" ]; then
  cmake -S . -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$linux" --target tulvo-host Tulvo
work=$build/compare
rm -rf "$work"
mkdir -p "$work"
linux_host() { "$linux/host/tulvo-host" "$@"; }
windows_host() { "$wine64" "$build/bin/tulvo-host.exe" "$@"; }
failed=0

linux_host describe >"$work/describe-linux.txt"
windows_host describe >"$work/describe-windows.txt"
if cmp -s "$work/describe-linux.txt" "$work/describe-windows.txt"; then
  echo "describe: identical"
else
  echo "describe: DIFFERS"
  diff "$work/describe-linux.txt" "$work/describe-windows.txt" || true
  failed=1
fi

le32() {
  local v=$1 i
  for i in 0 8 16 24; do printf "\\$(printf %03o $(((v >> i) & 255)))"; done
}
# A copy of the stereo float WAV $1 at the sample rate $3, as $2.
relabel() {
  cp "$1" "$2"
  { le32 "$3"; le32 $(($3 * 8)); } | dd of="$2" bs=1 seek=24 conv=notrunc status=none
}
linux_host render --out "$work/in48.wav" >/dev/null
relabel "$work/in48.wav" "$work/in44.wav" 44100
relabel "$work/in48.wav" "$work/in96.wav" 96000
linux_host render --in "$work/in48.wav" --out "$work/state-render.wav" --set "Low Gain=8" --set "High Gain=2" \
  --set "Presence Frequency=3" --set "Presence Gain=4" --set Drive=9.5 --set Oversample=1 \
  --state-out "$work/state.bin" >/dev/null

# report LABEL TOOL NAME EXTENSION WHAT: the Linux and Windows outputs $work/NAME-{linux,windows}.EXTENSION
# compared by TOOL (a comparison program of the Windows build) and the WHAT files beside them
# ($work/NAME-{linux,windows}.WHAT) byte for byte; prints the result and fails on any difference.
report() {
  local label=$1 tool=$2 name=$3 extension=$4 what=$5 result status=0
  result=$("$wine64" "$build/bin/$tool.exe" "$work/$name-linux.$extension" "$work/$name-windows.$extension") ||
    status=$?
  result=${result:-$tool printed nothing, exit code $status}
  if ! cmp -s "$work/$name-linux.$what" "$work/$name-windows.$what"; then
    result="$result; $what files DIFFER"
    status=1
  fi
  printf '%-40s %s\n' "$label" "$result"
  ((status == 0)) || failed=1
}

# compare_render NAME INPUT [render options...]
compare_render() {
  local name=$1 input=$2
  shift 2
  linux_host render --in "$work/$input" --out "$work/$name-linux.wav" --state-out "$work/$name-linux.state" "$@" \
    >/dev/null
  windows_host render --in "$work/$input" --out "$work/$name-windows.wav" --state-out "$work/$name-windows.state" \
    "$@" >/dev/null
  report "$name:" tulvo-wav-compare "$name" wav state
}
compare_render 44.1kHz in44.wav
compare_render 48kHz in48.wav
compare_render 96kHz in96.wav
compare_render 44.1kHz-oversampled in44.wav --set Oversample=1
compare_render 48kHz-oversampled in48.wav --set Oversample=1
compare_render 96kHz-oversampled in96.wav --set Oversample=1
compare_render drive-lowest in48.wav --set Drive=-24
compare_render drive-highest in48.wav --set Drive=24
compare_render drive-highest-oversampled in44.wav --set Drive=24 --set Oversample=1
compare_render drive-highest-96kHz in96.wav --set Drive=24 --set Oversample=1
compare_render every-gain-highest in48.wav --set "Low Gain=10" --set "High Gain=10" \
  --set "Presence Frequency=4" --set "Presence Gain=4"
compare_render automation in48.wav --block 300 --at 12000:Drive=18 --at 30000:Oversample=1 \
  --at 48000:"Low Gain=0" --at 72000:Bypass=1 --at 90000:Bypass=0 --at 110000:Drive=-12
compare_render restored-state in48.wav --state-in "$work/state.bin"
compare_render restored-state-96kHz in96.wav --state-in "$work/state.bin"
compare_render master-bypass in48.wav --master-bypass --set Drive=12

# compare_picture NAME [editor options...]: the editor's picture from both hosts, compared pixel by
# pixel once decoded (the PNG encoders differ), and the values they print.
compare_picture() {
  local name=$1
  shift
  linux_host editor --out "$work/$name-linux.png" "$@" >"$work/$name-linux.values"
  windows_host editor --out "$work/$name-windows.png" "$@" >"$work/$name-windows.values"
  report "picture $name:" tulvo-png-compare "$name" png values
}
compare_picture scale-0.5 --scale 0.5
compare_picture scale-0.73 --scale 0.73
compare_picture scale-1.37 --scale 1.37
compare_picture scale-2 --scale 2
compare_picture every-value-highest --scale 1.37 --set "Low Gain=10" --set "High Gain=10" \
  --set "Presence Frequency=4" --set "Presence Gain=4" --set Drive=24 --set Bypass=1 --set Oversample=1
compare_picture every-value-lowest --scale 0.73 --set "Low Gain=0" --set "High Gain=0" --set Drive=-24
# A drag held at its end shows the value bubble.
compare_picture drive-drag-bubble --set Drive=-24 --events "press 19,620; drag 0,-50"
compare_picture presence-drag-bubble --scale 1.37 --events "press 68,250; drag 0,-60"
compare_picture low-gain-fine-drag-released --scale 0.5 --events "press 68,528; drag 0,-150 shift; release"
compare_picture bypass-click --scale 2 --events "press 100,626; release"
compare_picture oversample-click --set Oversample=1 --events "press 20,24; release"
compare_picture corner-rescale --events "press 126,630; drag 68,320; release"
compare_picture corner-rescale-odd-size --scale 0.73 --events "press 126,630; drag -31,-147; release"

# Bad input: both hosts exit with 2 and write nothing, not even a temporary beside the output.
mkdir -p "$work/bad"
printf 'not audio' >"$work/bad/text.wav"
cp "$work/in48.wav" "$work/bad/kept.wav"
# bad_input NAME COMMAND [arguments...]; OUT stands for the output path.
bad_input() {
  local name=$1 host status
  shift
  for host in linux_host windows_host; do
    status=0
    "$host" "${@//OUT/$work/bad/out.wav}" >/dev/null 2>&1 || status=$?
    local left
    left=$(cd "$work/bad" && ls | grep -v -x -e text.wav -e kept.wav || true)
    if ((status != 2)) || [ -n "$left" ] || ! cmp -s "$work/in48.wav" "$work/bad/kept.wav"; then
      echo "bad input $name, $host: exit code $status, left ${left:-nothing}"
      failed=1
    fi
    rm -f "$work/bad/out.wav"
  done
}
bad_input unknown-command frobnicate
bad_input no-out render
bad_input unknown-option render --out OUT --loud
bad_input unknown-parameter render --out OUT --set Nope=1
bad_input bad-value render --out OUT --set Drive=loud
bad_input bad-block render --out OUT --block 0
bad_input bad-automation render --out OUT --at x:Drive=1
bad_input missing-input render --in "$work/bad/none.wav" --out OUT
bad_input not-audio render --in "$work/bad/text.wav" --out OUT
bad_input missing-state render --state-in "$work/bad/none.state" --out OUT
bad_input folder-out render --out "$work/bad"
bad_input same-files render --out OUT --state-out OUT
bad_input input-as-state-out render --in "$work/bad/kept.wav" --out OUT --state-out "$work/bad/kept.wav"
bad_input editor-no-out editor
bad_input editor-out-and-window editor --out OUT --window
bad_input editor-unknown-option editor --out OUT --loud
bad_input editor-bad-events editor --out OUT --events "press 10,10; wiggle 3,3"
bad_input editor-drag-before-press editor --out OUT --events "drag 0,-10"
bad_input editor-scale-too-small editor --out OUT --scale 0.4
bad_input editor-scale-nan editor --out OUT --scale nan
bad_input editor-unknown-parameter editor --out OUT --set Loudness=3
bad_input editor-missing-folder editor --out "$work/bad/missing/out.png"
bad_input editor-folder-out editor --out "$work/bad"
echo "bad input: exit code 2 and nothing written, from both hosts"

# File names: outside ASCII for every file option, named as typed in what the host prints, and as
# long as the folder allows. Wine reads the command line in the locale's encoding.
names=$work/names
mkdir -p "$names"
cp "$work/in48.wav" "$names/ä.wav"
cp "$work/state.bin" "$names/снег.state"
# name_case NAME EXPECTED-STATUS EXPECTED-OUTPUT-LINE [render options...]: the line is the first of
# stdout on success, the one of stderr on failure.
name_case() {
  local name=$1 expected=$2 line=$3 status=0 seen
  shift 3
  LC_ALL=C.UTF-8 windows_host render "$@" >"$names/stdout" 2>"$names/stderr" || status=$?
  if ((expected == 0)); then seen=$(head -n1 "$names/stdout"); else seen=$(cat "$names/stderr"); fi
  if ((status != expected)) || [ "$seen" != "$line" ]; then
    echo "file names, $name: exit code $status, printed \"$seen\""
    failed=1
  fi
}
name_case outside-ascii 0 "rendered 144000 frames, 2 channels at 48000 Hz to $names/ö 雪.wav" \
  --in "$names/ä.wav" --state-in "$names/снег.state" --out "$names/ö 雪.wav" --state-out "$names/ñ.state"
# The same render as restored-state's, to the files named.
if ! cmp -s "$work/restored-state-windows.wav" "$names/ö 雪.wav" ||
  ! cmp -s "$work/restored-state-windows.state" "$names/ñ.state"; then
  echo "file names, outside-ascii: the outputs are not the render's"
  failed=1
fi
name_case missing-input 2 "tulvo-host: $names/ы.wav: not a readable audio file" \
  --in "$names/ы.wav" --out "$names/x.wav"
name_case missing-state 2 "tulvo-host: $names/ы.state: not a readable file" \
  --state-in "$names/ы.state" --out "$names/x.wav"
long=$(printf 'w%.0s' $(seq 251))
name_case longest 0 "rendered 144000 frames, 2 channels at 48000 Hz to $names/$long.wav" \
  --out "$names/$long.wav" --state-out "$names/${long:2}.state"
left=$(cd "$names" && ls | grep -v -x -e stdout -e stderr | LC_ALL=C sort | tr '\n' ' ')
expected=$(printf '%s\n' ä.wav ñ.state "ö 雪.wav" снег.state "$long.wav" "${long:2}.state" | LC_ALL=C sort |
  tr '\n' ' ')
if [ "$left" != "$expected" ]; then
  echo "file names: the folder holds $left"
  failed=1
fi
echo "file names: outside ASCII and of 255 bytes, for every file option"

if ((failed)); then
  echo "The Windows build differs from the Linux build." >&2
  exit 1
fi
echo "The Windows build agrees with the Linux build."

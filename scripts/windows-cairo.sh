#!/usr/bin/env bash
# scripts/windows-cairo.sh DIR: cairo and pixman for the Windows build, from Debian's source packages
# of the versions the Linux build runs, so that both draw with the same code. Leaves in DIR:
#   src/cairo-VERSION   cairo's sources with Debian's source patches (cmake/cairo compiles them)
#   src/pixman-VERSION  pixman's sources
#   pixman-build        pixman built by meson: a static library for x86_64-w64-mingw32
# A second run fetches and builds nothing that is already there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
dir=$(cd "$1" && pwd)
patches=$root/cmake/cairo

# The source packages and versions of the Linux build's libraries, as name=version.
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }
cairo=$(source_of libcairo2)
pixman=$(source_of libpixman-1-0)
upstream() { local v=${1#*=}; v=${v#*:}; echo "${1%%=*}-${v%-*}"; }

stamp="$dir/sources.stamp"
wanted="$cairo $pixman $(cat "$patches"/*.patch | sha256sum | cut -d' ' -f1)"
if [ "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]; then
  rm -rf "$dir/apt" "$dir/download" "$dir/src" "$dir/pixman-build" "$stamp"
  mkdir -p "$dir/apt/sources.list.d" "$dir/apt/lists/partial" "$dir/apt/cache" "$dir/download" "$dir/src"

  # deb-src entries beside apt's own state: one for each deb entry of the machine, in both formats.
  shopt -s nullglob
  for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$list"
  done >"$dir/apt/sources.list"
  for sources in /etc/apt/sources.list.d/*.sources; do
    # Each stanza that has the deb type, as deb-src alone; disabled stanzas and comments dropped.
    awk 'BEGIN { RS = "" }
      {
        n = split($0, lines, "\n"); out = ""; deb = 0; enabled = 1
        for (i = 1; i <= n; i++) {
          line = lines[i]
          if (line ~ /^#/) continue
          if (tolower(line) ~ /^types:/) {
            if (line ~ /[: \t]deb([ \t]|$)/) deb = 1
            line = "Types: deb-src"
          }
          if (tolower(line) ~ /^enabled:[ \t]*no/) enabled = 0
          out = out line "\n"
        }
        if (deb && enabled) printf "%s\n", out
      }' "$sources" >"$dir/apt/sources.list.d/$(basename "$sources")"
  done
  shopt -u nullglob
  apt=(apt-get -q -o "Dir::Etc::SourceList=$dir/apt/sources.list"
    -o "Dir::Etc::SourceParts=$dir/apt/sources.list.d" -o "Dir::State::Lists=$dir/apt/lists"
    -o "Dir::Cache=$dir/apt/cache" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=")
  "${apt[@]}" update >/dev/null

  # apt checks each file it fetches against the archive's signed index. A missing Debian diff is
  # accepted here (the archive has been seen to lack pixman's; cairo's patches are required below);
  # the original tarball is then checked against the signed .dsc as well.
  for package in "$cairo" "$pixman"; do
    name=${package%%=*}
    version=${package#*=}
    version=${version#*:}
    fetched=0
    log=$dir/download/$name.log
    (cd "$dir/download" && "${apt[@]}" source --download-only "$package") >"$log" 2>&1 || fetched=$?
    dsc="$dir/download/${name}_$version.dsc"
    [ -f "$dsc" ] || { cat "$log" >&2; echo "windows-cairo: $dsc was not fetched" >&2; exit 1; }
    checksums=$(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
    while read -r sum _ file; do
      if [ -f "$dir/download/$file" ]; then
        echo "$sum  $dir/download/$file" | sha256sum -c --quiet - ||
          { echo "windows-cairo: $file does not match $dsc" >&2; exit 1; }
      elif ((fetched)) && [[ $file =~ \.(diff\.gz|debian\.tar\.[a-z0-9]+)$ ]]; then
        echo "windows-cairo: $file is missing from the archive; using the verified original sources"
      else
        cat "$log" >&2
        echo "windows-cairo: $file was not fetched" >&2
        exit 1
      fi
    done <<<"$checksums"
    tar -xf "$dir/download/${name}_${version%-*}.orig.tar."* -C "$dir/src"
  done

  # Debian's source patches of cairo, in its order; those that change only its build system are left
  # out (the build is cmake/cairo's).
  cairo_src=$dir/src/$(upstream "$cairo")
  debian=$(ls "$dir/download/"cairo_*.debian.tar.* 2>/dev/null || true)
  [ -n "$debian" ] || { echo "windows-cairo: cairo's Debian patches were not fetched" >&2; exit 1; }
  tar -xf "$debian" -C "$dir/download" debian/patches
  while read -r patch _; do
    [[ -z $patch || $patch == \#* ]] && continue
    file=$dir/download/debian/patches/$patch
    if grep '^+++ ' "$file" | cut -f1 | sed 's|^+++ [^/]*/||' |
      grep -qvE '(^|/)(configure\.ac|Makefile\.(am|in|win32)|[^/]*\.m4)$|^build/'; then
      patch -d "$cairo_src" -p1 -s <"$file"
    fi
  done <"$dir/download/debian/patches/series"
  patch -d "$cairo_src" -p1 -s <"$patches/cairo-utf8-to-utf16.patch"
  patch -d "$dir/src/$(upstream "$pixman")" -p1 -s <"$patches/pixman-static-exports.patch"
  echo "$wanted" >"$stamp"
fi

# pixman: static, release, no tests or demos, no optional dependencies.
build=$dir/pixman-build
if [ ! -f "$build/build.ninja" ]; then
  meson setup "$build" "$dir/src/$(upstream "$pixman")" --cross-file "$patches/pixman-cross.ini" \
    --default-library=static --buildtype=release -Dtests=disabled -Dgtk=disabled -Dlibpng=disabled \
    -Dopenmp=disabled >"$dir/pixman-setup.log" ||
    { cat "$dir/pixman-setup.log" >&2; rm -rf "$build"; exit 1; }
fi
ninja -C "$build" -j "$(nproc)" >/dev/null

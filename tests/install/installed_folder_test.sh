#!/usr/bin/env bash
# Installs the plug-in folder into a temporary place, copies it elsewhere and removes the original,
# then checks the copy on its own: exactly the expected files, RUNPATH $ORIGIN and no path of the
# build machine in any of them, every library loaded by path with the checkout's .deps/ hidden from
# the dynamic loader, and the installed geometry-cli run on a small manifest.
#   installed_folder_test.sh <cmake> <build dir> <source dir> <file>... -- [emulator...] <loader>
set -euo pipefail

cmake=$1 build_dir=$2 source_dir=$3
shift 3
expected=()
while [ "$1" != "--" ]; do expected+=("$1"); shift; done
shift
loader=("$@")                               # emulator words, if any, then the loader program
emulator=("${loader[@]:0:${#loader[@]}-1}")
deps_dir=$source_dir/.deps

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build_dir" --prefix "$work/staged" >/dev/null
mkdir "$work/elsewhere"
cp -a "$work/staged" "$work/elsewhere/plugins"
rm -rf "$work/staged"
folder=$work/elsewhere/plugins

# One flat folder holding the deliverables and nothing else.
found=$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[ "$found" = "$wanted" ] || fail "installed files differ from the deliverables:"$'\n'"$(diff <(echo "$wanted") <(echo "$found") || true)"

for file in "$folder"/*; do
  [ -L "$file" ] && continue
  name=${file##*/}
  # Only $ORIGIN: system libraries come from the distribution, bundled ones from beside the file.
  paths=$(readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\1 \2/p')
  [ "$paths" = "RUNPATH \$ORIGIN" ] || fail "$name carries '${paths:-no RUNPATH}' instead of RUNPATH \$ORIGIN"
  # The bundled ONNX Runtime is built elsewhere and carries its own builder's paths (/src, /app,
  # /build, ...), which a checkout at such a path would match by chance.
  case $name in
    libonnxruntime.so*) ;;
    *)
      for path in "$source_dir" "$build_dir" "$(realpath "$source_dir")" "$(realpath "$build_dir")"; do
        if grep -qaF -- "$path" "$file"; then fail "$name holds the build machine's path $path"; fi
      done
      ;;
  esac
  echo "$name: RUNPATH \$ORIGIN; NEEDED $(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | tr '\n' ' ')"
done

# Loads every library from the copied folder. Inside a private mount namespace an empty file
# system covers .deps/, so the checkout's ONNX Runtime cannot be what the loader finds; the
# loader also checks that nothing it mapped comes from there.
run_with_deps_hidden() {
  if [ -d "$deps_dir" ]; then
    local flags
    for flags in "--mount --map-root-user" "--mount"; do
      # shellcheck disable=SC2086
      # The probe makes the same mount: some sandboxes allow the namespace but not the mount.
      # shellcheck disable=SC2086,SC2016
      if unshare $flags sh -c 'mount -t tmpfs -o ro qx-hidden "$0"' "$deps_dir" 2>/dev/null; then
        # shellcheck disable=SC2086,SC2016
        unshare $flags sh -c 'mount -t tmpfs -o ro qx-hidden "$0" && exec "$@"' "$deps_dir" "$@"
        return
      fi
    done
    echo "note: no private mount namespace here; .deps/ stays visible and only the loader's check applies"
  fi
  "$@"
}
run_with_deps_hidden env -u LD_LIBRARY_PATH -u LD_PRELOAD "${loader[@]}" "$folder" "$deps_dir"

# The installed driver unites two overlapping cubes of side 2: volume 8 + 8 - 1.
cube() {
  local x=$1 y=$2 z=$3 corner
  printf 'OFF\n8 12 0\n'
  for corner in 0 1 2 3 4 5 6 7; do
    echo "$((x + 2 * (corner & 1))) $((y + 2 * (corner >> 1 & 1))) $((z + 2 * (corner >> 2 & 1)))"
  done
  # Outward-facing triangles, two a side.
  printf '3 %s\n' '0 2 1' '1 2 3' '4 5 6' '5 7 6' '0 1 4' '1 5 4' '2 6 3' '3 6 7' '0 4 2' '2 4 6' '1 3 5' '3 7 5'
}
cube 0 0 0 > "$work/first.off"
cube 1 1 1 > "$work/second.off"
printf '%s\n' "$work/first.off" "$work/second.off" > "$work/manifest.txt"
(cd "$work" && env -u LD_LIBRARY_PATH "${emulator[@]}" "$folder/geometry-cli" --combine_meshes manifest.txt union.off) \
  > "$work/cli.log" 2>&1 || fail "installed geometry-cli failed:"$'\n'"$(cat "$work/cli.log")"
# Enclosed volume by the divergence theorem; blank lines and comments of the OFF file skipped.
volume=$(awk 'NF == 0 || /^#/ { next } { n++ } n == 2 { nv = $1 }
  n > 2 && n <= 2 + nv { x[n - 3] = $1; y[n - 3] = $2; z[n - 3] = $3 }
  n > 2 + nv && $1 == 3 { a = $2; b = $3; c = $4
    v += x[a] * (y[b] * z[c] - z[b] * y[c]) - y[a] * (x[b] * z[c] - z[b] * x[c]) + z[a] * (x[b] * y[c] - y[b] * x[c]) }
  END { printf "%.9f", v / 6 }' "$work/union.off")
[ "$volume" = "15.000000000" ] || fail "the installed geometry-cli's union has volume $volume, not 15"
echo "installed geometry-cli: union of two cubes, volume $volume"

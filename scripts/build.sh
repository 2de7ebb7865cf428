#!/usr/bin/env bash
# Configures and builds one configuration:
#   build.sh [--target NAME]... <build-dir> [extra cmake args...]
# Without --target it builds everything.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
targets=()
while [[ "${1:-}" == "--target" ]]; do
  targets+=(--target "$2")
  shift 2
done
dir="$1"; shift

launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$root"
  # Objects carry line tables; without the working folder in the hash a second clone reuses them.
  export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
  # Lets ccache reuse objects built with the tests' precompiled header.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
werror=OFF
[[ "${CI:-}" == "true" ]] && werror=ON

configure=(-S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
           -DTRILLOT_WERROR="$werror" "${launcher[@]}" "$@")
# A folder configured with these same arguments is configured again by the build itself when a
# CMakeLists.txt or a globbed folder changes; otherwise a configure finds nothing new.
stamp="$dir/trillot-configure-args"
wanted="$(printf '%s\n' "${configure[@]}")"
if [[ ! -f "$dir/build.ninja" || ! -f "$dir/CMakeCache.txt" ||
      "$(cat "$stamp" 2>/dev/null)" != "$wanted" ]]; then
  rm -f "$stamp"
  cmake "${configure[@]}" >/dev/null
  echo "$wanted" > "$stamp"
fi
cmake --build "$dir" -j "${TRILLOT_JOBS:-$(nproc)}" "${targets[@]}"

#!/bin/sh
# Configures and builds into build/ (or $QUILL_BUILD_DIR).
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${QUILL_BUILD_DIR:-$ROOT/build}
GENERATOR=""
command -v ninja >/dev/null 2>&1 && GENERATOR="-G Ninja"
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD" $GENERATOR -DCMAKE_BUILD_TYPE=${QUILL_BUILD_TYPE:-RelWithDebInfo} "$@"
elif [ $# -gt 0 ]; then
  cmake -S "$ROOT" -B "$BUILD" "$@"
fi
cmake --build "$BUILD" --parallel "$(nproc)"

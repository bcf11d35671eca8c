#!/usr/bin/env bash
# Builds everything and starts the application; arguments go to the program
# (for example "--preview-reporter <pasta>" for the interface on sample data),
# relative folders taken from where the script is called.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cmake -S "$root" -B "$build" -G Ninja
cmake --build "$build"
exec "$build/Zozodadi.app/bin/zozodadi" "$@"

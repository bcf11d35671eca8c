#!/usr/bin/env bash
# Builds everything and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja
cmake --build "$build"
app="$build/Zozodadi.app/bin/zozodadi"
if [ -x "$app" ]; then
  exec "$app" "$@"
else
  echo "run-app: everything is built; the application entry does not exist yet, so there is nothing to start."
fi

#!/usr/bin/env bash
# Configures, builds and runs every test, inside a private D-Bus session with
# an unlocked keyring and a private PulseAudio with a null sink. Arguments are
# handed to ctest, so `run-tests.sh -R Audio` runs a subset in the same setting.
#
# SANITIZE=1 builds with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize (or BUILD_DIR) and runs the tests there: a finding fails the
# test that made it.
set -euo pipefail
cd "$(dirname "$0")/.."
configure=()
if [ "${SANITIZE:-0}" = 1 ]; then
  build=${BUILD_DIR:-build-sanitize}
  configure+=(-DZOZODADI_SANITIZE=ON)
  # Leaks are not looked for: the libraries the program loads (fontconfig,
  # D-Bus, the sound server's client) keep what they made until exit. A
  # fault (SIGSEGV) is left to the program's own crash reporter, whose tests
  # make one on purpose; any other still ends its test as a crash.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:handle_segv=0}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
else
  build=${BUILD_DIR:-build}
fi

cmake -S . -B "$build" -G Ninja "${configure[@]}"
cmake --build "$build"

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export HOME_FOR_TESTS="$runtime/home"
cleanup() {
  pulseaudio --kill >/dev/null 2>&1 || true
  rm -rf "$runtime"
}
trap cleanup EXIT

# Audio: a null sink so playback, position and end of media are real.
pulseaudio -D -n --exit-idle-time=-1 --system=false \
  --load="module-null-sink sink_name=null" --load=module-native-protocol-unix \
  >/dev/null 2>&1 || echo "run-tests: pulseaudio did not start; audio tests may fail"

# Keychain: a real Secret Service in a private session bus.
dbus-run-session -- bash -c '
  printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  build=$1; shift
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300 "$@"
' bash "$build" "$@"

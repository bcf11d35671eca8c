#!/usr/bin/env bash
# Installs every Debian 12 package the project builds, runs and tests with.
# Idempotent and non-interactive: a second run installs nothing new.
set -euo pipefail

packages=(
  # language and build
  build-essential cmake ninja-build pkg-config
  # UI, network, SVG
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  # Qt's CMake packages look for it; apt only recommends it
  libqt6opengl6-dev
  # async/await, reflection, secrets
  qcoro-qt6-dev libboost1.81-dev qtkeychain-qt6-dev
  # audio decode/encode, archives, signatures, desktop integration
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev
  libarchive-dev libsodium-dev libglib2.0-dev
  # the bundled fonts through fontconfig's cached scan of their folder
  libfontconfig-dev
  # relative dates in the locale's words ("ontem"), which Qt lacks
  libicu-dev
  # asks the X server whether a compositor blends windows, and where none does
  # cuts a popup's round corners in the screen's own pixels
  libxcb1-dev libxcb-shape0-dev
  # Qt's own texts (file dialogs, standard buttons) in the user's language;
  # the Brazilian Portuguese locale the tests run under
  qt6-translations-l10n locales
  # freely licensed fonts bundled into the application
  fonts-inter fonts-ebgaramond fonts-linuxlibertine fonts-jetbrains-mono fonts-oldstandard
  # gives the bundled title face its lining figures as the plain digits
  python3-fonttools
  # the system's colour emoji face, which draws pictograms our faces lack (the
  # conversation source's badge)
  fonts-noto-color-emoji
  # the sound library the player writes into, which finds the sound server
  # wherever the desktop names one, and hears when it goes away
  libpulse-dev
  # real services used by the tests
  dbus gnome-keyring pulseaudio ffmpeg
  # the desktop's accessibility bus, started by the tests that listen on it
  # to what the program tells a screen reader (on a virtual display: xvfb)
  at-spi2-core
  # checks of the installed desktop entry and package type
  desktop-file-utils libxml2-utils
  # benchmarks; a virtual X display for those timed in a real window (the
  # offscreen platform skips what a program pays on a desktop: the display
  # connection, its plugin's libraries, sending each frame), and for the test
  # that reads the program's first start back from the display
  libbenchmark-dev xvfb
  # a real window manager on that display, for the tests that read each
  # window's frame as the desktop places it, and the X tools to look at them
  openbox x11-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: every package is already installed"
else
  export DEBIAN_FRONTEND=noninteractive
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if ! locale -a 2>/dev/null | grep -qix 'pt_BR\.utf-\?8'; then
  echo "install-deps: generating the pt_BR.UTF-8 locale"
  $SUDO sed -i 's/^# *\(pt_BR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -qx 'pt_BR.UTF-8 UTF-8' /etc/locale.gen || echo 'pt_BR.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi

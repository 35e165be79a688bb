#!/usr/bin/env bash
# Installs what Tilvara needs on Debian 12 (run as root): `play` (the default) what building and
# playing take; `test` that and everything the tests, the sanitizers, the fuzzers and the
# benchmarks take.
set -euo pipefail
play=(
  g++ cmake make pkg-config gettext
  libsdl2-dev libsdl2-mixer-dev libgtk-3-dev libjpeg62-turbo-dev liblcms2-dev libstb-dev libx11-dev libxi-dev libxrandr-dev libxext-dev
)
testing=(
  clang libclang-rt-14-dev clang-format git libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev icc-profiles-free libgs-common
  # A screen that xrandr can resize, for the tests of a screen that changes under the game.
  xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
  xvfb xauth openbox x11-utils x11-xkb-utils xsettingsd xclip imagemagick
  python3 python3-pil python3-pytest python3-pytest-timeout python3-xlib
  # Slow and stalled storage for the picture: a FUSE file system of the tests' own.
  fuse3 python3-fusepy
  desktop-file-utils appstream dpkg-dev lintian
  # The dialogs in other languages and read by a screen reader: the locales' sources (compiled
  # into a test's own folder), and the accessibility bus with its GTK bridge and Python client.
  locales at-spi2-core libatk-adaptor python3-pyatspi
  # The window managers of the desktops the game is tried under, with what each needs to start:
  # a session bus, marco's settings schemas, KWin's own frame style; and a Wayland compositor that
  # runs X programs through XWayland.
  dbus-daemon xfwm4 metacity mutter marco mate-settings-daemon-common kwin-x11 kwin-style-breeze
  weston xwayland
  # Every thread's backtrace in the message of a test that timed out waiting on the game.
  gdb
)
case "${1:-play}" in
  play) packages=("${play[@]}") ;;
  test) packages=("${play[@]}" "${testing[@]}") ;;
  *) echo "usage: $0 [play|test]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

#!/bin/sh
# Installs the Debian packages the build, the tests and the program need.
# Idempotent: when every package is present it only checks and returns.
set -eu

PACKAGES="cmake ninja-build g++ make pkg-config clang libclang-rt-14-dev \
libgtest-dev libgmock-dev libbenchmark-dev \
libfltk1.3-dev libx11-dev libxext-dev libxft-dev libxinerama-dev libxcursor-dev libxfixes-dev libxrender-dev libfontconfig-dev \
xvfb xdotool x11-utils x11-apps imagemagick fonts-dejavu-core fonts-liberation2 zenity \
libcurl4-openssl-dev libcpp-httplib-dev libssl-dev libsqlite3-dev sqlite3 openssl curl tinyproxy \
python3 lrzsz socat time"

missing=""
for package in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -z "$missing" ]; then
  exit 0
fi

echo "install-deps: installing$missing"
SUDO=""
if [ "$(id -u)" != 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing

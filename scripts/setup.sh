#!/usr/bin/env bash
# Installs every Debian package the build, the program, the tests and the benchmarks need.
# Idempotent: packages already present are not installed again, so a second run is quick.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-image-formats-plugins qt6-translations-l10n libgl1-mesa-dev
  libjpeg62-turbo-dev libturbojpeg0-dev libpng-dev zlib1g-dev libtiff-dev
  libheif-dev libheif-examples libwebp-dev webp
  libgtest-dev libgmock-dev googletest libbenchmark-dev libcli11-dev
  clang libclang-rt-dev
  fonts-noto-cjk fonts-liberation2
  xvfb xauth x11-apps x11-utils imagemagick xdotool icewm gdb
  desktop-file-utils appstream dpkg-dev
  libglib2.0-bin gsettings-desktop-schemas dbus-daemon xdg-user-dirs
  libimage-exiftool-perl exiv2 libvips-tools hyperfine libjpeg-turbo-progs
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs the Debian package on a clean Debian system and runs it there, as a user would: a
# minimal bookworm made with debootstrap (or an existing one) gets the package through
# `apt-get install ./kaleidopix_*.deb`, which must bring every run-time package by itself; then
# kaleidopix-cli runs from /usr/bin and the program starts from its menu entry (gio launch)
# under a virtual X server until it shows a picture. Needs root, debootstrap and the Debian
# mirror; takes a few minutes, so it is not part of scripts/test.sh.
# Usage: scripts/check-deb-install.sh DEB [CHROOT]   (default CHROOT: /var/tmp/kx-chroot)
set -euo pipefail
deb="$(readlink -f "${1:?usage: check-deb-install.sh DEB [CHROOT]}")"
chroot_dir="${2:-/var/tmp/kx-chroot}"
suite="${KX_DEBIAN_SUITE:-bookworm}"
mirror="${KX_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

if [ ! -x "$chroot_dir/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase "$suite" "$chroot_dir" "$mirror"
fi
mount -t proc proc "$chroot_dir/proc"
mkdir -p "$chroot_dir/dev/pts"
mount --bind /dev/pts "$chroot_dir/dev/pts"
trap 'umount "$chroot_dir/dev/pts"; umount "$chroot_dir/proc"' EXIT
in_root() { chroot "$chroot_dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

cp "$deb" "$chroot_dir/tmp/"
name="$(basename "$deb")"
in_root apt-get update -qq
# The package alone: apt must find every dependency it declares.
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -q --no-install-recommends "./tmp/$name" \
  </dev/null >"$chroot_dir/tmp/install.log" 2>&1 || { cat "$chroot_dir/tmp/install.log"; exit 1; }
echo "installed $name: $(grep -c '^Setting up' "$chroot_dir/tmp/install.log") packages set up"

in_root /usr/bin/kaleidopix-cli --version
in_root /usr/bin/kaleidopix-cli rename --help | head -n1
# A verb that needs fonts and Qt's image code, on a picture made here.
in_root sh -c 'cd /tmp && rm -rf kx && mkdir kx && cp /usr/share/icons/hicolor/256x256/apps/kaleidopix.png kx/ \
  && kaleidopix-cli convert --to-format=jpg kx/kaleidopix.png && kaleidopix-cli exif --quick kx/kaleidopix.JPG | head -n3'

# The tools of the check itself, only now.
DEBIAN_FRONTEND=noninteractive in_root apt-get install -y -q --no-install-recommends xvfb xauth libglib2.0-bin \
  </dev/null >/dev/null
# Started from the menu entry the way a desktop starts it; the program says when the picture is
# shown (KALEIDOPIX_TRACE_HANDOVER); it ends with the virtual X server.
in_root sh -c 'export HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/run KALEIDOPIX_TRACE_HANDOVER=1
  mkdir -p $HOME $XDG_RUNTIME_DIR && chmod 700 $XDG_RUNTIME_DIR
  xvfb-run -a sh -c "gio launch /usr/share/applications/kaleidopix.desktop /tmp/kx/kaleidopix.JPG >/tmp/launch.log 2>&1
    for i in \$(seq 1 100); do grep -q \"^shown\" /tmp/launch.log && break; sleep 0.2; done"
  cat /tmp/launch.log; grep -q "^shown	/tmp/kx/kaleidopix.JPG$" /tmp/launch.log'
echo "the program started from its menu entry and showed the picture"

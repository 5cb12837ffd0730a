#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it: the files an installation needs are
# in it, its dependencies were computed, its menu entry and metainfo pass their validators, and
# the command-line program runs from the unpacked tree (the front finding the full program in
# the library exec folder).
# Usage: scripts/check-package.sh [build folder]   (default: build/, already built)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
fail() { echo "package: $*" >&2; exit 1; }

deb="$(bash "$root/scripts/package-deb.sh" "$build" | tail -n1)"
[ -f "$deb" ] || fail "no package was made"
version="$(sed -n 's/^project(Kaleidopix VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"

listing="$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')"
for path in /usr/bin/kaleidopix /usr/bin/kaleidopix-cli /usr/libexec/kaleidopix/kaleidopix-cli-full \
            /usr/share/applications/kaleidopix.desktop \
            /usr/share/icons/hicolor/scalable/apps/kaleidopix.svg \
            /usr/share/icons/hicolor/16x16/apps/kaleidopix.png \
            /usr/share/icons/hicolor/256x256/apps/kaleidopix.png \
            '/usr/share/metainfo/[a-z]+\.[a-z]+\.[A-Za-z]+\.metainfo\.xml' \
            /usr/share/man/man1/kaleidopix.1.gz /usr/share/man/man1/kaleidopix-cli.1.gz \
            /usr/share/bash-completion/completions/kaleidopix-cli \
            /usr/share/kaleidopix/help/index.html; do
  grep -qxE -- "$path" <<<"$listing" || fail "$path is missing from $(basename "$deb")"
done
# Nothing of the build tree or the tests goes along.
if grep -E '/(tests?|bench|fuzz)/|_tests$' <<<"$listing"; then fail "test files in the package"; fi

depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libjpeg62-turbo libc6 fonts-noto-cjk; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version-1"

tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
dpkg-deb -x "$deb" "$tree"
desktop-file-validate "$tree/usr/share/applications/kaleidopix.desktop" || fail "the menu entry does not validate"
appstreamcli validate --no-net "$tree"/usr/share/metainfo/*.metainfo.xml >/dev/null || fail "the metainfo does not validate"
# The metainfo's screenshots are the README's.
for shot in $(sed -n 's|.*<image>.*/\([^/<]*\)</image>.*|\1|p' "$tree"/usr/share/metainfo/*.metainfo.xml); do
  [ -f "$root/docs/screenshots/$shot" ] || fail "the metainfo names $shot, which docs/screenshots/ lacks"
done
out="$("$tree/usr/bin/kaleidopix-cli" --version)" || fail "kaleidopix-cli --version failed"
[ "$out" = "kaleidopix-cli $version" ] || fail "kaleidopix-cli --version says: $out"
# A verb the front hands over: the full program is found in the library exec folder.
"$tree/usr/bin/kaleidopix-cli" rename --help >/dev/null || fail "kaleidopix-cli cannot start kaleidopix-cli-full"
echo "package: $(basename "$deb") holds the programs, menu entry, icons, metainfo, manual pages and completion; the command line runs"

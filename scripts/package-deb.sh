#!/usr/bin/env bash
# Builds the Debian package (kaleidopix_VERSION-1_ARCH.deb) with CPack and prints its path.
# Usage: scripts/package-deb.sh [build folder]
# Without a folder it uses build-deb/, a build of the programs alone (no tests, no benchmarks).
# Given a folder that is already built (scripts/test.sh passes build/), it only packs: CPack
# installs into a scratch tree, strips the programs and lets dpkg-shlibdeps compute the library
# dependencies. Needs dpkg-dev (dpkg-shlibdeps) and fakeroot-free CPack (it sets owners itself).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(readlink -m "${1:-$root/build-deb}")"

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKX_BUILD_TESTS=OFF -DKX_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
fi
# CPack builds the whole tree before it installs: in a full build that is the suite as well,
# which is why the package's own folder leaves tests and benchmarks out.
cmake --build "$build" -j "${KX_JOBS:-2}"
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
deb="$(ls "$build"/packages/kaleidopix_*.deb)"
echo "$deb"

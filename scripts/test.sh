#!/usr/bin/env bash
# Sets up, builds and runs every test: the unit and window tests through CTest (headless),
# then short fuzz runs of the parsers when clang is available.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KX_BUILD_DIR:-$here/build}"
jobs="$(nproc)"

bash "$here/scripts/setup.sh"
KX_BUILD_DIR="$build" bash "$here/scripts/build.sh" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
status=0
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=$?

if [ "${KX_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null 2>&1 && [ -d "$here/fuzz" ]; then
  bash "$here/scripts/fuzz.sh" "${KX_FUZZ_SECONDS:-20}" || status=1
fi
exit $status

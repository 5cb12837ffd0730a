#!/usr/bin/env bash
# Sets up, builds and starts Kaleidopix; an optional argument names a picture or a folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KX_BUILD_DIR:-$here/build}"
bash "$here/scripts/setup.sh"
KX_BUILD_DIR="$build" bash "$here/scripts/build.sh" --target kaleidopix
exec "$build/src/app/kaleidopix" "$@"

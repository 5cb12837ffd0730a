#!/usr/bin/env bash
# Sets up, builds and runs every test: the engine tests once more under ASan + UBSan, short fuzz
# runs of the parsers when clang is available, and last the whole suite through CTest (headless).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KX_BUILD_DIR:-$here/build}"
jobs="$(nproc)"

bash "$here/scripts/setup.sh"
KX_BUILD_DIR="$build" bash "$here/scripts/build.sh" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
status=0

# The byte-level engines under the sanitizers: any out-of-bounds access or undefined behaviour fails.
if [ "${KX_SKIP_ASAN:-0}" != 1 ]; then
  asan="${KX_ASAN_BUILD_DIR:-$here/build-asan}"
  asan_tests=(base/kx_base_tests exif/kx_exif_tests exiftools/kx_exiftools_tests imaging/kx_imaging_tests workshop/kx_workshop_tests)
  if [ ! -f "$asan/build.ninja" ]; then
    cmake -S "$here" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX_SANITIZE=ON -DKX_BUILD_BENCH=OFF >/dev/null
  fi
  cmake --build "$asan" -j "$jobs" --target $(for t in "${asan_tests[@]}"; do basename "$t"; done)
  for t in "${asan_tests[@]}"; do
    echo "asan: $t"
    if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$asan/tests/$t" --gtest_brief=1 >"$asan/$(basename "$t").log" 2>&1; then
      echo "asan: $t FAILED"; tail -60 "$asan/$(basename "$t").log"; status=1
    fi
  done
fi

if [ "${KX_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null 2>&1 && [ -d "$here/fuzz" ]; then
  bash "$here/scripts/fuzz.sh" "${KX_FUZZ_SECONDS:-20}" || status=1
fi

(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
exit $status

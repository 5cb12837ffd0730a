#!/usr/bin/env bash
# Sets up, builds and runs every test: the whole suite through CTest (headless), one clang build
# with AddressSanitizer + UndefinedBehaviorSanitizer that serves the engine tests, short fuzz runs
# of every parser and a short monkey run of the program (random input under Xvfb), and a check of
# the Debian package made from the build.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KX_BUILD_DIR:-$here/build}"
jobs="$(nproc)"

bash "$here/scripts/setup.sh"
KX_BUILD_DIR="$build" bash "$here/scripts/build.sh" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
status=0

# The byte-level engines under the sanitizers: any out-of-bounds access or undefined behaviour
# fails. The same instrumented build then runs the fuzz targets.
if [ "${KX_SKIP_SANITIZERS:-0}" != 1 ]; then
  san="${KX_FUZZ_BUILD_DIR:-$here/build-fuzz}"
  san_tests=(base/kx_base_tests exif/kx_exif_tests exiftools/kx_exiftools_tests imaging/kx_imaging_tests workshop/kx_workshop_tests)
  if [ ! -f "$san/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
      launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    CC=clang CXX=clang++ cmake -S "$here" -B "$san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DKX_FUZZ=ON -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
  fi
  cmake --build "$san" -j "$jobs" --target kaleidopix $(for t in "${san_tests[@]}"; do basename "$t"; done)
  for t in "${san_tests[@]}"; do
    echo "sanitizers: $t"
    if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        "$san/tests/$t" --gtest_brief=1 >"$san/$(basename "$t").log" 2>&1; then
      echo "sanitizers: $t FAILED"; tail -60 "$san/$(basename "$t").log"; status=1
    fi
  done
  if [ "${KX_SKIP_FUZZ:-0}" != 1 ] && [ -d "$here/fuzz" ]; then
    KX_FUZZ_BUILD_DIR="$san" bash "$here/scripts/fuzz.sh" "${KX_FUZZ_SECONDS:-20}" || status=1
  fi
  # Random input against the whole program; a failure prints the seed that replays it.
  if [ "${KX_SKIP_MONKEY:-0}" != 1 ]; then
    monkey=0
    bash "$here/scripts/monkey.sh" --program "$san/src/app/kaleidopix" --seconds "${KX_MONKEY_SECONDS:-120}" || monkey=$?
    if [ $monkey -eq 77 ]; then
      echo "monkey: SKIPPED (see above)"
    elif [ $monkey -ne 0 ]; then
      status=1
    fi
  fi
fi

# The Debian package from the same build: what it holds, its computed dependencies, its
# validators, and the command line run from the unpacked tree.
bash "$here/scripts/check-package.sh" "$build" || status=1

(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600) || status=1
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each one briefly. The build
# folder is the one scripts/test.sh also runs the engine tests from.
# Usage: fuzz.sh [seconds per target]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KX_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${1:-20}"
if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKX_FUZZ=ON -DKX_BUILD_TESTS=ON -DKX_BUILD_BENCH=OFF >/dev/null
fi
targets=$(cmake --build "$build" --target help | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\):.*/\1/p' | grep -v -e _autogen -e _other_files || true)
if [ -z "$targets" ]; then
  echo "fuzz: no targets"
  exit 0
fi
cmake --build "$build" -j "$(nproc)" --target $targets
# Seeds of every layout the decoders take, made fresh by the libraries' own writers.
made_seeds="$build/seeds"
if cmake --build "$build" --target help | grep -q '^kx_make_fuzz_seeds:'; then
  cmake --build "$build" -j "$(nproc)" --target kx_make_fuzz_seeds
  rm -rf "$made_seeds"
  QT_QPA_PLATFORM=offscreen "$build/fuzz/bin/kx_make_fuzz_seeds" "$made_seeds"
fi
failed=0
ran=0
for t in $targets; do
  corpus="$build/corpus-$t"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/fuzz/seeds/$t" ] && seeds+=("$here/fuzz/seeds/$t")
  [ -d "$made_seeds/$t" ] && seeds+=("$made_seeds/$t")
  echo "fuzz: $t for ${seconds}s"
  if "$build/fuzz/bin/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=131072 \
      -print_final_stats=0 "$corpus" "${seeds[@]}" >"$build/$t.log" 2>&1; then
    ran=$((ran + 1))
  else
    echo "fuzz: $t FAILED"; tail -40 "$build/$t.log"; failed=$((failed + 1))
  fi
done
echo "fuzz: $ran passed, $failed failed"
[ $failed -eq 0 ]

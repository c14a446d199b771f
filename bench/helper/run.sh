#!/usr/bin/env bash
# Builds and runs the helper process benchmarks (niced: they share the machine):
# the native helper against in process, and, where 64-bit Wine and mingw-w64
# are installed, a Windows plug-in under Wine against the native helper.
# Usage: bench/helper/run.sh [rounds]
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target bench_helper >/dev/null
QT_QPA_PLATFORM=offscreen nice build/bench/bench_helper "$@"
if cmake --build build --target bench_winehelper >/dev/null 2>&1; then
  QT_QPA_PLATFORM=offscreen nice build/bench/bench_winehelper "$@"
fi

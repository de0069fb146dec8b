#!/usr/bin/env bash
# Configures and builds the project into build/ (or $ZE_BUILD_DIR) with Ninja. A build folder it
# configures builds the benchmarks unless ZE_BUILD_BENCH is OFF, and fails on a compiler warning when
# ZE_WARNINGS_AS_ERRORS is ON; these and ZE_BUILD_TYPE act only on a folder it configures anew.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZE_BUILD_DIR:-$root/build}"
jobs="${ZE_JOBS:-$(nproc)}"

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${ZE_BUILD_TYPE:-RelWithDebInfo}" \
        -DZE_BUILD_BENCH="${ZE_BUILD_BENCH:-ON}" -DZE_WARNINGS_AS_ERRORS="${ZE_WARNINGS_AS_ERRORS:-OFF}"
fi
cmake --build "$build" --parallel "$jobs" "$@"

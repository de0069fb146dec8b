#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ (or
# $ZE_SANITIZE_DIR) and runs them. Not part of CI: a slower, deeper check to run by hand.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZE_SANITIZE_DIR:-$root/build-sanitize}"
jobs="${ZE_JOBS:-$(nproc)}"

bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZE_BUILD_BENCH=OFF -DZE_HEADER_CHECK=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$build" --parallel "$jobs"
cd "$build"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The outside projects the suite configures (the README's plug-in project against the framework
# installed from this folder) link the sanitizers' run-time libraries that the archives call into.
export LDFLAGS="-fsanitize=address,undefined${LDFLAGS:+ $LDFLAGS}"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizers/lsan.supp"
# Mesa unloads its software GL driver (the one Xvfb gives) when a display closes: the blocks the
# driver's own globals still hold would then look leaked, with no library left to name them by.
# Loaded from the start, the driver stays to the leak check and keeps them reachable.
driver="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1 || true)"
if [ -n "$driver" ]; then
    export LD_PRELOAD="$driver${LD_PRELOAD:+:$LD_PRELOAD}"
    export ASAN_OPTIONS="verify_asan_link_order=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
fi
ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@"

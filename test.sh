#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"

bash scripts/deps.sh
# The benchmarks are no tests: a build folder that this script makes leaves them out (./run.sh, or
# ZE_BUILD_BENCH=ON, builds them), so that a clean build and the whole suite stay within CI's budget.
# A compiler warning fails the build it makes, so that CI meets every new warning.
ZE_BUILD_BENCH="${ZE_BUILD_BENCH:-OFF}" ZE_WARNINGS_AS_ERRORS="${ZE_WARNINGS_AS_ERRORS:-ON}" bash scripts/build.sh

build="${ZE_BUILD_DIR:-$root/build}"
cd "$build"
# The end-to-end entries mostly wait (on Xvfb, xdotool, a program's start and its windows), so ctest
# runs three entries a core: at most two a core of them e2e (each takes one of the "displays" of the
# resource file), and the entries that only compute keep the cores busy meanwhile.
cores="${ZE_JOBS:-$(nproc)}"
printf '{"version": {"major": 1, "minor": 0}, "local": [{"displays": [{"id": "0", "slots": %d}]}]}\n' \
    "$((2 * cores))" > ctest-resources.json
rm -f Testing/Temporary/LastTestsFailed.log
if ctest --output-on-failure --parallel "$((3 * cores))" --resource-spec-file ctest-resources.json --timeout 600 "$@"; then
    exit 0
fi
# An end-to-end entry that failed on a machine running every entry at once gets one more run with
# little else running (their waits are bounded, and a fully loaded machine can outlast a bound); it
# is named below either way. Any other failure fails the run at once.
failed_log=Testing/Temporary/LastTestsFailed.log
[[ -s "$failed_log" ]] || exit 1
e2e_names="$(ctest -N -L e2e | sed -n 's/^ *Test *#[0-9]*: //p')"
while IFS=: read -r _ name; do
    if ! grep -qxF "$name" <<<"$e2e_names"; then
        exit 1
    fi
done <"$failed_log"
echo "end-to-end entries that failed under the full load, run again:"
sed 's/^[0-9]*:/  /' "$failed_log"
ctest --output-on-failure --rerun-failed --parallel 2 --resource-spec-file ctest-resources.json --timeout 600

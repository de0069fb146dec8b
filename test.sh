#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Exits non-zero on any failure.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"

bash scripts/deps.sh
bash scripts/build.sh

build="${ZE_BUILD_DIR:-$root/build}"
cd "$build"
ctest --output-on-failure --parallel "${ZE_JOBS:-$(nproc)}" --timeout 600 "$@"

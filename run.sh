#!/usr/bin/env bash
# Installs what is missing, builds the project and starts the style editor.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$root"

bash scripts/deps.sh
bash scripts/build.sh

build="${ZE_BUILD_DIR:-$root/build}"
program="$build/app/zevellumareditor"
if [ ! -x "$program" ]; then
    echo "The style editor is not part of this build yet: the framework beneath it is being built first." >&2
    echo "Run ./test.sh to build and test what exists." >&2
    exit 1
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
fi
exec "$program" "$@"

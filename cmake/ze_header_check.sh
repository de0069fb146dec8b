#!/usr/bin/env bash
# Compiler launcher of the header checks. Each header must compile alone: this compiles it for the
# errors and warnings alone (no code is generated) and then leaves the empty object file the build
# expects, so the check runs again only when the header or something it includes changes.
#
#   ze_header_check.sh <compiler> <arguments...>
#
# The arguments may place a precompiled header of standard headers first (-include): the build
# chooses one only where it gives the same result as compiling the header alone (see
# scripts/header_check_tiers.py).
set -u
out=
prev=
for arg in "$@"; do
    [ "$prev" != -o ] || out=$arg
    prev=$arg
done
"$@" -fsyntax-only || exit
[ -z "$out" ] || : > "$out"

#!/bin/sh
# Compiler launcher of the header checks: compiles for the errors and warnings alone (no code is
# generated), then leaves the empty object file the build expects, so the check is not run again
# until the header or something it includes changes.
out=
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
"$@" -fsyntax-only || exit
[ -z "$out" ] || : > "$out"

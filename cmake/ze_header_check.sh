#!/usr/bin/env bash
# Compiler launcher of the header checks. Each header must compile alone: this compiles it for the
# errors and warnings alone (no code is generated) and then leaves the empty object file the build
# expects, so the check runs again only when the header or something it includes changes.
#
#   ze_header_check.sh <tier-list> <compiler> <arguments...>
#
# Most of a header check's time is parsing standard headers. Each line of <tier-list> names a
# precompiled header that holds only standard headers, followed by those headers, the largest set
# first. A header whose own includes (all the files it reaches when compiled alone) take in every
# standard header of a tier is checked with that tier's precompiled header placed first: it then
# sees the same declarations as alone, only parsed once for the whole build. That holds when no
# file it reaches uses a name before including what declares it, so the tier is taken only when
# every project file it reaches keeps its #include lines above its first declaration; any other
# header is compiled alone, as is every header when the tier list is empty or its reading fails.
# With ZE_HEADER_CHECK_VERBOSE set, the choice is written to the error output.
set -u
tiers=$1
shift

out=
source=
prev=
plain=()    # the arguments without ninja's dependency-file options, for the include listing
skip=0
for arg in "$@"; do
    case $prev in
        -o) out=$arg ;;
        -c) source=$arg ;;
    esac
    prev=$arg
    if [ $skip -gt 0 ]; then
        skip=$((skip - 1))
        continue
    fi
    case $arg in
        -MD) continue ;;
        -MT | -MF) skip=1; continue ;;
    esac
    plain+=("$arg")
done

check() {
    [ -z "${ZE_HEADER_CHECK_VERBOSE:-}" ] || echo "header check: ${how:-alone}" >&2
    "$@" -fsyntax-only || exit
    [ -z "$out" ] || : > "$out"
    exit 0
}

[ -n "$source" ] && [ -s "$tiers" ] || check "$@"

# The files the header reaches alone; a listing that fails leaves the errors to the plain compile.
listing=$("${plain[@]}" -M -MF - 2>/dev/null) || check "$@"
files=$(printf '%s\n' "$listing" | tr -s ' \\' '\n\n' | sed -n '2,$p' | grep -v '^$')

# Project files: includes above the first declaration. Comments, blank lines and the conditional,
# #pragma and #include directives may come before it; anything else counts as a declaration.
project=$(printf '%s\n' "$files" | grep -v -e '^/usr/' -e "^$source\$")
if [ -n "$project" ]; then
    # shellcheck disable=SC2086
    awk '
        FNR == 1 { code = 0; comment = 0 }
        {
            line = $0
            if (comment) { if (sub(/.*\*\//, "", line)) comment = 0; else next }
            gsub(/\/\*.*\*\//, "", line)
            if (sub(/\/\*.*/, "", line)) comment = 1
            sub(/\/\/.*/, "", line)
            if (line ~ /^[ \t]*$/) next
            if (line ~ /^[ \t]*#[ \t]*include/) { if (code) { bad = 1; exit } ; next }
            if (line ~ /^[ \t]*#[ \t]*(if|ifdef|ifndef|elif|else|endif|pragma)/) next
            code = 1
        }
        END { exit bad }' $project || check "$@"
fi

# The largest tier whose every standard header the check reaches alone.
while read -r pch headers; do
    [ -n "$pch" ] || continue
    ok=1
    for header in $headers; do
        printf '%s\n' "$files" | grep -q -E "/c\+\+/[0-9]+/$header\$" || { ok=0; break; }
    done
    if [ $ok = 1 ]; then
        how="precompiled $headers"
        check "$@" -include "$pch"
    fi
done < "$tiers"
check "$@"

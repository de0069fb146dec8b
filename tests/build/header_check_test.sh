#!/usr/bin/env bash
# The header-check launcher keeps its promise: a header compiles in the check exactly when it
# compiles alone. A header that does, takes its precompiled tier; one that misses an include, or
# uses a name before including what declares it, fails the check.
#   header_check_test.sh <launcher> <tier-list> <fixture-folder> <compiler> <flags...>
set -u
launcher=$1 tiers=$2 fixtures=$3
shift 3
compile=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

run() { # <header> <expected: pass|fail> [<expected choice>]
    local header=$1 expected=$2 choice=${3:-}
    printf '#include "%s"\n' "$fixtures/$header" > "$work/check.cpp"
    local output status
    output=$(ZE_HEADER_CHECK_VERBOSE=1 "$launcher" "$tiers" "${compile[@]}" -o "$work/check.o" -c "$work/check.cpp" 2>&1)
    status=$?
    if { [ "$expected" = pass ] && [ $status -ne 0 ]; } || { [ "$expected" = fail ] && [ $status -eq 0 ]; }; then
        echo "FAILED: $header should $expected; the check said:"; echo "$output"; failures=$((failures + 1))
    elif [ -n "$choice" ] && ! grep -q "header check: $choice" <<<"$output"; then
        echo "FAILED: $header should be checked '$choice'; the check said:"; echo "$output"; failures=$((failures + 1))
    else
        echo "ok: $header ($expected)"
    fi
}

run UsesMemory.h pass "precompiled string memory"
run MissesVector.h fail
run UsesBeforeIncluding.h fail alone
exit $failures

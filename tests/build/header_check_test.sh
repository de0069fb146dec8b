#!/usr/bin/env bash
# The header checks keep their promise: a header compiles in its check exactly when it compiles
# alone. A header that does, takes the precompiled tier the build chooses for it; one that misses
# an include, or uses a name before including what declares it, fails the check.
#   header_check_test.sh <chooser> <launcher> <tier-list> <fixture-folder> <compiler> <flags...>
set -u
chooser=$1 launcher=$2 tiers=$3 fixtures=$4
shift 4
compile=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

headers=(UsesMemory.h IncludesUsesMemory.h IncludesUnderCondition.h MissesVector.h UsesBeforeIncluding.h)
python3 "$chooser" --root "$fixtures" --tiers "$tiers" --cache "$work/cache.json" --output "$work/plan.txt" \
    "${headers[@]/#/$fixtures/}" -- "${compile[@]}" || { echo "FAILED: choosing the tiers"; exit 1; }

run() { # <header> <expected: pass|fail> <expected choice: the tier's standard headers, or alone>
    local header=$1 expected=$2 choice=$3
    printf '#include "%s"\n' "$fixtures/$header" > "$work/check.cpp"
    local pch how=alone
    pch=$(grep -F "$fixtures/$header;" "$work/plan.txt" | cut -d';' -f2)
    local include=()
    if [ -n "$pch" ] && [ "$pch" != - ]; then
        include=(-include "$pch")
        how=$(grep -F "$pch " "$tiers" | cut -d' ' -f2-)
    fi
    local output status
    output=$("$launcher" "${compile[@]}" "${include[@]}" -o "$work/check.o" -c "$work/check.cpp" 2>&1)
    status=$?
    if { [ "$expected" = pass ] && [ $status -ne 0 ]; } || { [ "$expected" = fail ] && [ $status -eq 0 ]; }; then
        echo "FAILED: $header should $expected; the check said:"; echo "$output"; failures=$((failures + 1))
    elif [ "$how" != "$choice" ]; then
        echo "FAILED: $header should be checked with '$choice', not '$how'"; failures=$((failures + 1))
    else
        echo "ok: $header ($expected, $how)"
    fi
}

run UsesMemory.h pass "string memory"
run IncludesUsesMemory.h pass "string memory"
run IncludesUnderCondition.h pass alone
run MissesVector.h fail string
run UsesBeforeIncluding.h fail alone
exit $failures

#!/usr/bin/env bash
# The header checks keep their promise: a header compiles in its check exactly when it compiles
# alone. A header that does, takes the precompiled tier the build chooses for it; one that misses
# an include, or uses a name before including what declares it, fails the check. Besides the
# build's tiers of standard headers, a tier of a project header (project/Declares.h) made here
# serves the headers that reach it, and neither that header itself nor one that uses it without
# including it.
#   header_check_test.sh <chooser> <launcher> <tier-list> <fixture-folder> <compiler> <flags...>
set -u
chooser=$1 launcher=$2 build_tiers=$3 fixtures=$4
shift 4
compile=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

printf '#include "%s"\n' "$fixtures/project/Declares.h" > "$work/project_tier.hxx"
"${compile[@]}" -x c++-header "$work/project_tier.hxx" -o "$work/project_tier.hxx.gch" ||
    { echo "FAILED: making the project tier"; exit 1; }
# The fixtures' project tier first, then the build's tiers of standard headers alone (its project
# tiers hold headers the fixtures never reach).
tiers=$work/tiers.txt
{
    echo "$work/project_tier.hxx project/Declares.h"
    awk '{ for (i = 2; i <= NF; ++i) if ($i ~ /\//) next; print }' "$build_tiers"
} > "$tiers"

headers=(UsesMemory.h IncludesUsesMemory.h IncludesUnderCondition.h MissesVector.h UsesBeforeIncluding.h
         project/Declares.h IncludesDeclares.h IncludesDeclaresMissesVector.h UsesDeclared.h)
python3 "$chooser" --root "$fixtures" --tiers "$tiers" --cache "$work/cache.json" --output "$work/plan.txt" \
    "${headers[@]/#/$fixtures/}" -- "${compile[@]}" || { echo "FAILED: choosing the tiers"; exit 1; }

run() { # <header> <expected: pass|fail> <expected choice: the headers of the tier, or alone>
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
run project/Declares.h pass string
run IncludesDeclares.h pass project/Declares.h
run IncludesDeclaresMissesVector.h fail project/Declares.h
run UsesDeclared.h fail string
exit $failures

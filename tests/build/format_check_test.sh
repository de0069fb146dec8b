#!/usr/bin/env bash
# The format check keeps its promise on a repository of its own: lines changed since the commit
# that last changed .clang-format pass when clang-format would leave them, and fail, naming the
# file, when it would not; an untracked source file counts as changed; lines that were already
# there are not its business.
#   format_check_test.sh <check_format.sh> <.clang-format>
set -u
check=$(readlink -f "$1") style=$(readlink -f "$2")
command -v git-clang-format >/dev/null 2>&1 || { echo "git clang-format is not installed; skipped."; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
cd "$work"
git init -q . && git config user.email test@localhost && git config user.name test
mkdir scripts && cp "$check" scripts/check_format.sh && cp "$style" .clang-format
printf 'int Twice(int x)\n{\n    return 2 * x;\n}\n' > Kept.cpp
# A line already there before the formatting commit, badly formatted: not the check's business.
printf 'int   Old( int x ) { return x; }\n' > Old.cpp
git add -A && git commit -qm base

expect() { # <expected exit status> <what> <text the output must hold>
    local status=$1 what=$2 text=$3 out
    out=$(bash scripts/check_format.sh 2>&1)
    local got=$?
    if [ "$got" -ne "$status" ] || ! grep -qF -- "$text" <<<"$out"; then
        echo "FAILED: $what (exit $got, expected $status; output:)"
        echo "$out"
        failures=$((failures + 1))
    fi
}

expect 0 "a tree just formatted" "is in the house format"
printf 'int Twice(int x)\n{\n    return 2 * x;\n}\nint Thrice(int x) { return 3 * x; }\n' > Kept.cpp
expect 1 "a badly formatted change" "Kept.cpp"
printf 'int Twice(int x)\n{\n    return 2 * x;\n}\nint Thrice(int x)\n{\n    return 3 * x;\n}\n' > Kept.cpp
expect 0 "the change formatted" "is in the house format"
git commit -qam "formatted change"
expect 0 "a formatted change, committed" "is in the house format"
printf 'int  New(){return 1;}\n' > New.cpp
expect 1 "an untracked file badly formatted" "New.cpp"
printf 'int New()\n{\n    return 1;\n}\n' > New.cpp
git add New.cpp && git commit -qm "new file"
printf '  int   Worse( ) ;\n' >> New.cpp
git commit -qam "a committed bad line"
expect 1 "a badly formatted line committed after the formatting commit" "New.cpp"

if [ "$failures" -ne 0 ]; then
    echo "$failures format check cases failed"
    exit 1
fi
echo "format check: every case behaved"

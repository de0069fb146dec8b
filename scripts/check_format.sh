#!/usr/bin/env bash
# Checks that the C++ lines changed since the tree was last formatted whole are in the house format
# (.clang-format). The tree was last formatted whole by the commit that last changed .clang-format
# (or the commit given as the first argument); every line changed since then, committed or not, and
# every untracked source file, must be as clang-format writes it. Exits 1 showing the difference
# when not. Outside a git checkout, or without clang-format, it says so and passes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "Not a git checkout: no history to compare with; format check skipped."
    exit 0
fi
if ! command -v git-clang-format >/dev/null 2>&1 || ! command -v clang-format >/dev/null 2>&1; then
    echo "clang-format is not installed (scripts/deps.sh installs it); format check skipped."
    exit 0
fi
base="${1:-$(git log -1 --format=%H -- .clang-format)}"
[ -n "$base" ] || { echo "No commit has formatted the tree yet; format check skipped."; exit 0; }

# A file that clang-format leaves whole as it is has its changed lines in the house format too. One
# clang-format run over all the changed files finds the others (one run per file would cost a
# process start each, most of the check's time); only those go through git clang-format, whose
# --diff prints what clang-format would change in the lines changed since base, touching nothing.
changed=()
while IFS= read -r -d '' file; do
    changed+=("$file")
done < <(git diff --name-only -z --diff-filter=d "$base" -- '*.h' '*.cpp' '*.inl' ':!tests/data')
to_check=(. ':!tests/data')
if [ "${#changed[@]}" -gt 0 ] && whole=$(clang-format --style=file --dry-run "${changed[@]}" 2>&1); then
    to_check=()
    while IFS= read -r file; do
        [ -n "$file" ] && to_check+=("$file")
    done < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): .*-Wclang-format-violations.*$/\1/p' <<<"$whole" | sort -u)
elif [ "${#changed[@]}" -eq 0 ]; then
    to_check=()
fi
out=""
if [ "${#to_check[@]}" -gt 0 ]; then
    out=$(git clang-format --binary clang-format --style file --extensions h,cpp,inl --diff "$base" -- "${to_check[@]}")
fi
case "$out" in *"no modified files to format"* | *"clang-format did not modify any files"*) out="" ;; esac
while IFS= read -r file; do
    [ -n "$file" ] || continue
    out+=$(clang-format --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true)
done < <(git ls-files --others --exclude-standard -- '*.h' '*.cpp' '*.inl' ':!tests/data')

if [ -n "$out" ]; then
    echo "Lines changed since $(git rev-parse --short "$base") that are not in the house format"
    echo "(git clang-format $(git rev-parse --short "$base") formats them):"
    echo "$out"
    exit 1
fi
echo "Every line changed since $(git rev-parse --short "$base") is in the house format."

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

# --diff prints what clang-format would change in the lines changed since base, touching nothing.
out=$(git clang-format --binary clang-format --style file --extensions h,cpp,inl --diff "$base" -- . ':!tests/data')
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

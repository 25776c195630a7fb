#!/usr/bin/env bash
# The checks that read the sources alone and need no build, each with its
# self-test on planted trees: the direction of the areas' #include lines
# (scripts/check_layering.py: "layering") and every open of a file going
# through the file layer (scripts/check_file_opens.py: "file_opens"). CI runs
# them once, before the first build, beside the format check; ./run-tests.sh
# runs them before it builds (unless TARVO_SOURCES_CHECKED=1 says they ran).
# Runs all four and names each that failed; exit 1 when one did.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

checks=(
  "layering|scripts/check_layering.py --root $root"
  "layering_selftest|scripts/check_layering.py --self-test"
  "file_opens|scripts/check_file_opens.py --root $root"
  "file_opens_selftest|scripts/check_file_opens.py --self-test"
)
failed=()
for check in "${checks[@]}"; do
  name="${check%%|*}"
  read -ra command <<<"${check#*|}"
  if output="$(cd "$root" && python3 "${command[@]}" 2>&1)"; then
    echo "check-sources: $name passed"
  else
    printf '%s\n' "$output" >&2
    echo "check-sources: $name FAILED (python3 ${command[*]})" >&2
    failed+=("$name")
  fi
done
if ((${#failed[@]})); then
  echo "check-sources: ${#failed[@]} of ${#checks[@]} source checks failed: ${failed[*]}" >&2
  exit 1
fi

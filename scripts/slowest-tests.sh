#!/usr/bin/env bash
# Prints the slowest tests of the last ctest run with their times, and what the tests'
# own times add up to. Usage: slowest-tests.sh [count] [build folder]
set -euo pipefail
count="${1:-20}"
log="${2:-${KV_BUILD_DIR:-build}}/Testing/Temporary/LastTest.log"
if [ ! -f "$log" ]; then
  echo "no test log at $log"
  exit 0
fi
# Each test's entry in the log names it ("<n>/<total> Test: <name>") and ends with its
# time ("Test time =   1.23 sec").
times=$(awk '
  /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); name = $0; next }
  /^Test time = +[0-9.]+ sec/ && name != "" { printf "%.2f %s\n", $4, name; name = "" }
' "$log" | sort -rn)
total=$(awk '{ s += $1 } END { printf "%.0f", s }' <<< "$times")
echo "The $count slowest of $(grep -c . <<< "$times") tests (their own times add up to $total s):"
head -n "$count" <<< "$times" | awk '{ t = $1; $1 = ""; printf "%9.2f s %s\n", t, substr($0, 2) }'

#!/usr/bin/env bash
# Two programs numbering files in one folder at once, each under a Wine
# server of its own (two prefixes), as two users' programs on one share:
#   number_race.sh WINE_RUN PREFIX1 PREFIX2 number_race.exe COUNT
# Every file of both must be there, once, whole: none lost to the other's.
set -euo pipefail
run="$1" prefix1="$2" prefix2="$3" program="$4" count="$5"
folder="$(mktemp -d /tmp/vexelor-race-XXXXXX)"
trap 'rm -rf "$folder"' EXIT
# Both servers up before the race, so that neither starts late.
"$run" "$prefix2" --start
"$run" "$prefix1" "$program" "Z:$folder" warmup 0
"$run" "$prefix2" "$program" "Z:$folder" warmup 0
"$run" "$prefix1" "$program" "Z:$folder" one "$count" & first=$!
"$run" "$prefix2" "$program" "Z:$folder" two "$count" & second=$!
failed=0
wait "$first" || { echo "FAIL: the first program failed"; failed=1; }
wait "$second" || { echo "FAIL: the second program failed"; failed=1; }
"$run" "$prefix2" --stop
files=$(find "$folder" -name 'race.*' | wc -l)
others=$(find "$folder" -mindepth 1 ! -name 'race.*' | wc -l)
expected=$(for tag in one two; do for ((i = 0; i < count; i++)); do echo "$tag $i"; done; done | sort)
found=$(cat "$folder"/race.* 2>/dev/null | sort)
lost=$(comm -23 <(echo "$expected") <(echo "$found") | wc -l)
echo "$files files for $((2 * count)) saves; $lost lost; $others other entries"
[ "$files" -eq $((2 * count)) ] || failed=1
[ "$lost" -eq 0 ] || failed=1
[ "$others" -eq 0 ] || { echo "FAIL: temporary files left"; failed=1; }
exit "$failed"

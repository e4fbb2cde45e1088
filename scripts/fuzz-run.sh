#!/usr/bin/env bash
# Runs fuzzing harnesses built by scripts/fuzz-build.sh: each over its seed corpus, then mutating for
# the given seconds, a number of harnesses at a time. New inputs go to <work>/corpus/<name>, never
# into fuzz/corpus/; a finding is kept in <work>/findings/ and each log in <work>/logs/. Prints
# executions and coverage per harness; fails (printing the log's end) when a harness found something.
#   scripts/fuzz-run.sh <build folder> <seconds> <harnesses at once> <work folder> [names (all)]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 seconds=$2 parallel=$3 work=$4
shift 4
names=("$@")
[ ${#names[@]} -gt 0 ] || mapfile -t names <"$build/fuzzers.txt"
mkdir -p "$work/logs" "$work/findings"

run_one() { # name
  local name=$1
  mkdir -p "$work/corpus/$name"
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/findings/$name-" "$work/corpus/$name" "$root/fuzz/corpus/$name" \
    >"$work/logs/$name.log" 2>&1 || { tail -n 40 "$work/logs/$name.log"; echo "!! fuzzing: $name found something"; return 1; }
}
export -f run_one
export build work seconds root
status=0
printf '%s\n' "${names[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}' || status=1

# Executions, coverage (edges and features) and corpus size from each log's last status line.
printf '%-22s %12s %8s %8s %8s  %s\n' harness executions edges features corpus result
for name in "${names[@]}"; do
  log=$work/logs/$name.log
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1 || true)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  result=ok
  grep -qE 'ERROR: libFuzzer|ERROR: AddressSanitizer|runtime error|property broken' "$log" && result=FINDING
  printf '%-22s %12s %8s %8s %8s  %s\n' "$name" "${runs:--}" "${cov:--}" "${ft:--}" "${corp:--}" "$result"
done
[ $status -eq 0 ] || echo "!! findings kept in $work/findings"
exit $status

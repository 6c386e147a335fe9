#!/usr/bin/env bash
# Fuzzes each target for a while, one at a time (the machine's cores are shared), and reports per
# target the inputs tried and the findings. Findings are kept under build-fuzz/deep/findings/<name>/:
# once fixed, copy each there into tests/fuzz/corpus/<name>/ so CI replays it.
#
#   bash scripts/fuzz-deep.sh <seconds-per-target> [target...]     e.g. 1200 fuzz_bmp fuzz_jpeg
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 <seconds-per-target> [fuzz_<name>...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do
    targets+=("$(basename "$src" .cpp)")
  done
fi

bash scripts/setup.sh
build=build-fuzz
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILTORA_SANITIZE=ON -DQUILTORA_FUZZ=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export QT_QPA_PLATFORM=offscreen
# A target stops at its first finding; it is started again on the same corpus until its time is
# spent, so one finding does not end the run. A target that finds this many stops early.
max_findings=20
deep=$build/deep
report=()

for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus=$deep/corpus/$name
  findings=$deep/findings/$name
  logs=$deep/logs/$name
  mkdir -p "$corpus" "$findings" "$logs"
  executions=0
  runs=0
  deadline=$((SECONDS + seconds))
  while [ $SECONDS -lt "$deadline" ]; do
    found=$(find "$findings" -type f | wc -l)
    [ "$found" -lt "$max_findings" ] || break
    runs=$((runs + 1))
    log=$logs/run-$runs.log
    status=0
    # -jobs/-workers are left at their default: one fuzzing process, in the foreground
    "$build/fuzz/$target" -max_total_time=$((deadline - SECONDS)) -timeout=10 -rss_limit_mb=1024 \
      -max_len=8192 -print_final_stats=1 -artifact_prefix="$findings/" \
      "$corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
    done_now=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    executions=$((executions + ${done_now:-0}))
    if [ "$status" -ne 0 ]; then
      echo "$target: finding in run $runs, see $log"
      grep -m3 -E 'ERROR|invariant broken|SUMMARY' "$log" | sed 's/^/  /' || true
      # a failure that leaves no new input (a seed that fails, a failing start) would only repeat
      [ "$(find "$findings" -type f | wc -l)" -gt "$found" ] || break
    fi
  done
  found=$(find "$findings" -type f | wc -l)
  report+=("$(printf '%-14s %14s %9s' "$target" "$executions" "$found")")
done

printf '%-14s %14s %9s\n' target executions findings
printf '%s\n' "${report[@]}"
echo "findings are in $deep/findings/<name>/"

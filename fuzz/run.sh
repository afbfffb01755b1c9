#!/usr/bin/env bash
# Runs the fuzz targets of the fuzz build, each for a bounded time, and prints
# for each how many inputs it executed. The committed seeds in
# fuzz/corpus/<target>/ are read, never written: what a run finds goes to
# build/fuzz/corpus/<target>/, crash reproducers to build/fuzz/artifacts/.
#
#   fuzz/run.sh SECONDS [TARGET...]    TARGET as fuzz_core, fuzz_entry, fuzz_cli, fuzz_ofx
#
# Exits non-zero when any target crashed, leaked, hit a sanitizer report or
# could not be run.
set -uo pipefail

seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build/fuzz"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for seeds in "$root"/fuzz/corpus/*/; do
    targets+=("fuzz_$(basename "$seeds")")
  done
fi

# Leaks of Debian's libraries that our code cannot prevent; see the file.
export LSAN_OPTIONS="suppressions=$root/cmake/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

passed=0
failed=0
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  exe="$build/fuzz/$target"
  work="$build/corpus/$name"
  artifacts="$build/artifacts/$name"
  log="$build/logs/$target.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  if [ ! -x "$exe" ]; then
    echo "$target: not built ($exe missing)"
    failed=$((failed + 1))
    continue
  fi
  "$exe" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$work" "$root/fuzz/corpus/$name" >"$log" 2>&1
  status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  corpus=$(find "$work" -type f | wc -l)
  if [ $status -eq 0 ]; then
    echo "$target: ${runs:-?} executions in ${secs:-$seconds} s, corpus $corpus inputs, no crash"
    passed=$((passed + 1))
  else
    echo "$target: FAILED (exit $status) after ${runs:-?} executions; log $log; reproducer in $artifacts"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|.*broken:)' "$log" | head -20
    failed=$((failed + 1))
  fi
done

echo "fuzz: $passed passed, $failed failed"
[ $failed -eq 0 ]

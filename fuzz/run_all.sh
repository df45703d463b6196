#!/usr/bin/env bash
# Runs every fuzz target for a while on a scratch copy of its seed corpus and
# fails on the first finding, and on any target that cannot run: a target
# that is missing, stops without fuzzing, or tries no input fails as loudly
# as one that finds a fault. Usage: fuzz/run_all.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
case $seconds in
  '' | *[!0-9]* | 0*)
    echo "usage: fuzz/run_all.sh [seconds per target, a whole number from 1]" >&2
    exit 2
    ;;
esac
build=build/fuzz/fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Findings are written to the scratch folder (crash-*, leak-*, timeout-*,
# oom-*), and the fuzzer exits non-zero.
findings() {
  find "$scratch" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) "$@"
}
# Targets that make files (the record file's) make them in the scratch
# folder, which goes with everything in it.
export TMPDIR="$scratch"
for target in command_line pattern run slip live_keys record_file wipeouts module_request; do
  binary="$build/${target}_fuzz"
  seeds="fuzz/corpus/$target"
  if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
    echo "fuzz target $target cannot run: $binary or $seeds is missing (build the fuzz preset first)" >&2
    exit 1
  fi
  mkdir -p "$scratch/$target"
  # Records and record files run to 65536 battles and some bytes more; a
  # key is a byte, and the live console's inputs are a few thousand keys;
  # the records with wipe-outs stop at 96 battles (a byte each, or three
  # for a battle rewritten).
  case $target in
    live_keys) max_len=4096 ;;
    wipeouts) max_len=1024 ;;
    *) max_len=70000 ;;
  esac
  echo "fuzzing $target for ${seconds}s"
  status=0
  "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$scratch/" -print_final_stats=1 "$scratch/$target" "$seeds" \
    >"$scratch/$target.log" 2>&1 || status=$?
  found=$(findings -print | wc -l)
  if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    tail -n 40 "$scratch/$target.log"
    if [ "$found" -eq 0 ]; then
      echo "fuzz target $target could not run (exit status $status)" >&2
      exit 1
    fi
    # The scratch folder goes on exit; the failing inputs must not go with it.
    kept=build/fuzz/findings
    mkdir -p "$kept"
    findings -exec cp {} "$kept"/ \;
    echo "fuzz target $target found a failing input (kept in $kept)" >&2
    exit 1
  fi
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$target.log")
  if [ -z "$executed" ] || [ "$executed" -eq 0 ]; then
    tail -n 40 "$scratch/$target.log"
    echo "fuzz target $target tried no input" >&2
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec)' "$scratch/$target.log"
done

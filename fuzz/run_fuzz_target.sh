#!/usr/bin/env bash
# Fuzzes one target for a bounded time, starting from its seed corpus, which is only read: new
# inputs go to a scratch folder. Exits non-zero when the target finds a crash, a leak or a slow
# input; the input that did it is left in the scratch folder.
#   run_fuzz_target.sh FUZZER CORPUS SCRATCH SECONDS   (TALLINO_FUZZ_SECONDS overrides SECONDS)
set -euo pipefail
fuzzer=$1
corpus=$2
scratch=$3
seconds=${TALLINO_FUZZ_SECONDS:-$4}
rm -rf "$scratch"
mkdir -p "$scratch/inputs"
if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$scratch/" "$scratch/inputs" "$corpus"; then
  echo "$(basename "$fuzzer") found a fault; its input: $(ls "$scratch"/crash-* "$scratch"/leak-* \
    "$scratch"/timeout-* "$scratch"/oom-* 2>/dev/null | head -1)" >&2
  exit 1
fi

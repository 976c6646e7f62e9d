#!/usr/bin/env bash
# Regenerates assets/config/remote-config.json with tallino-gen: new level lists under the bounds
# the file already holds, every other value kept. Reproducible: the seed is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
count=${COUNT:-1000}
seed=${SEED:-20261223}
./tallino.sh build
gen=build/release/tools/gen/tallino-gen
config=assets/config/remote-config.json
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" levels --config "$config" --count "$count" --seed "$seed" --timeout 10 --out "$work" --log "$work/gen.log"
# tallino-gen never writes over one of its inputs: the document is made beside the levels.
"$gen" config --config "$config" --levels-dir "$work" --out "$work/remote-config.json"
cp "$work/remote-config.json" "$config"

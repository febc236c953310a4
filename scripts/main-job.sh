#!/usr/bin/env bash
# The main job of ./run.sh: for now, show what was built.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="${BUILD_DIR:-$ROOT/build}/bin"
echo "Built in $BIN:"
for p in sweeper trovik corvelle db_create; do
  if [ -x "$BIN/$p" ]; then
    printf '  %-10s ' "$p"
    "$BIN/$p" -version 2>/dev/null | head -n 1 || echo
  fi
done

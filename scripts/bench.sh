#!/usr/bin/env bash
# Builds and runs every benchmark in build/bench and prints their figures.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
install_missing
build_all
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done

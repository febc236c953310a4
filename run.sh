#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
install_missing
build_all
exec "$ROOT/scripts/main-job.sh" "$@"

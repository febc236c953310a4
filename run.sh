#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: a service run of
# corvelle against the offline demo engine (./run.sh gui: the main window on a
# sample project instead).
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
install_missing
build_all
exec "$ROOT/scripts/main-job.sh" "$@"

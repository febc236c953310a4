#!/usr/bin/env bash
# Installs what is missing, builds, starts the servers the tests need and runs every test.
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"
install_missing
build_all
source "$ROOT/scripts/test-servers.sh"
start_test_servers
trap stop_test_servers EXIT
cd "$BUILD_DIR"
ctest --output-on-failure --parallel "$(nproc 2>/dev/null || echo 2)" --label-exclude bench "$@"

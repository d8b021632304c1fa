#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Korvane and runs every test.
# Extra arguments go to ctest (for example: -R Options).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$KV_ROOT/scripts/setup-debian.sh"

start=$(date +%s)
kv_build
built=$(date +%s)

cd "$KV_BUILD_DIR"
status=0
# Tests with windows need a display; every test gets one from Xvfb. Three tests run at
# once for every four cores (KV_TEST_JOBS, see env.sh); those with a JACK server take a
# slot of the resource file, which holds as many as the tests have server names.
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure -j "$KV_TEST_JOBS" --resource-spec-file "$KV_BUILD_DIR/test-resources.json" \
        --timeout 600 "$@" || status=$?
done_at=$(date +%s)

bash "$KV_ROOT/scripts/slowest-tests.sh" 20 "$KV_BUILD_DIR" || true

echo "build: $((built - start)) s, tests: $((done_at - built)) s"
exit $status

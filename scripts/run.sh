#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Korvane and starts it.
# Arguments go to Korvane (for example a gig file path, -in=<name>, -nosave).
#
# Without a display Korvane runs under Xvfb. Without a sound card (no ALSA
# device and no JACK server running) a JACK server with the dummy backend is
# started for it, and stopped again when Korvane ends.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"

bash "$KV_ROOT/scripts/setup-debian.sh"
# Only the program and what it runs; the tests and benchmarks are the test command's.
kv_build $KV_APP_TARGETS

app="$KV_BUILD_DIR/bin/korvane"
jack_pid=""
cleanup() { if [ -n "$jack_pid" ]; then kill "$jack_pid" 2>/dev/null || true; wait "$jack_pid" 2>/dev/null || true; fi; }
trap cleanup EXIT

have_alsa_device() { [ -n "$(ls /dev/snd/pcmC* 2>/dev/null)" ]; }
jack_running() { command -v jack_lsp >/dev/null && JACK_NO_START_SERVER=1 jack_lsp >/dev/null 2>&1; }

if ! have_alsa_device && ! jack_running; then
  # One name for the dummy server: a server of that name that was left running is used
  # again, and one that was killed is replaced in JACK's registry rather than adding to it.
  export JACK_DEFAULT_SERVER="korvane_dummy"
  if ! jack_running; then
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do
      [ -S "/dev/shm/jack_${JACK_DEFAULT_SERVER}_$(id -u)_0" ] && break
      sleep 0.1
    done
  fi
  echo "No sound card: Korvane plays through a JACK server with the dummy backend ($JACK_DEFAULT_SERVER)."
fi

status=0
if [ -z "${DISPLAY:-}" ]; then
  echo "No display: Korvane runs under Xvfb."
  xvfb-run -a -s "-screen 0 1920x1080x24" "$app" "$@" || status=$?
else
  "$app" "$@" || status=$?
fi
exit $status

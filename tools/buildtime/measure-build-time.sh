#!/usr/bin/env bash
# Measures build times of a source tree: the application alone (what the run
# command builds) and everything (what the test command builds), cold (no
# compiler cache) and warm (a fresh build folder served by a filled cache),
# with the given numbers of jobs. Prints one line per build: wall seconds and
# CPU seconds (user + system of every compiler and linker run).
#
# Usage: tools/buildtime/measure-build-time.sh [source dir] [work dir] [jobs...]
#   e.g. tools/buildtime/measure-build-time.sh . /tmp/kvbuildtime 8 2
# The app targets are read from the tree's scripts/env.sh (KV_APP_TARGETS) when
# it names them, else the korvane target alone.
set -euo pipefail

src="$(cd "${1:-.}" && pwd)"
work="${2:-/tmp/kvbuildtime}"
shift 2 || true
jobs=("$@")
[ ${#jobs[@]} -gt 0 ] || jobs=(8 2)

app_targets="korvane"
if grep -q "KV_APP_TARGETS" "$src/scripts/env.sh" 2>/dev/null; then
    app_targets="$(bash -c "source '$src/scripts/env.sh' >/dev/null 2>&1; echo \$KV_APP_TARGETS")"
fi

generator=(-G Ninja)
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
mkdir -p "$work"
export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
# A cache of its own, so that other builds on the machine neither help nor hurt.
export CCACHE_DIR="$work/ccache"

configure() { rm -rf "$1"; cmake -S "$src" -B "$1" "${generator[@]}" "${flags[@]}" >/dev/null; }

measure() { # label build-dir jobs targets...
    local label="$1" dir="$2" j="$3"; shift 3
    local target_args=()
    for t in "$@"; do target_args+=(--target "$t"); done
    local out; out="$(mktemp)"
    /usr/bin/time -f "%e %U %S" -o "$out" cmake --build "$dir" -j "$j" "${target_args[@]}" >"$dir.log" 2>&1
    read -r wall user sys < "$out"; rm -f "$out"
    printf "%-28s -j%-2s wall %7.0f s   cpu %7.0f s\n" "$label" "$j" "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')"
}

# KV_COLD_EVERYTHING_JOBS limits the cold builds of everything to some job counts
# (they are the longest); by default every count is measured.
cold_all_jobs=" ${KV_COLD_EVERYTHING_JOBS:-${jobs[*]}} "
for j in "${jobs[@]}"; do
    configure "$work/b"; CCACHE_DISABLE=1 measure "cold app" "$work/b" "$j" $app_targets
    if [[ "$cold_all_jobs" == *" $j "* ]]; then
        configure "$work/b"; CCACHE_DISABLE=1 measure "cold everything" "$work/b" "$j"
    fi
done
# Fill the cache once, then time fresh build folders served by it.
configure "$work/b"; cmake --build "$work/b" -j "${jobs[0]}" >/dev/null 2>&1
for j in "${jobs[@]}"; do
    configure "$work/b"; measure "warm app" "$work/b" "$j" $app_targets
    configure "$work/b"; measure "warm everything" "$work/b" "$j"
    measure "no-op everything" "$work/b" "$j"
done

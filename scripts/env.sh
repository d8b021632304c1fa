# Sourced by the build, run and test scripts: where to build and how to cache.
KV_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KV_BUILD_DIR="${KV_BUILD_DIR:-$KV_ROOT/build}"
KV_JOBS="${KV_JOBS:-$(nproc)}"
# How many tests scripts/test.sh runs at once: three for every four cores, at least two.
# A process test keeps more than one core busy (the program, its JACK server, the X
# server): one test per core overloaded a 15-core machine until timed tests missed.
_kv_test_jobs=$(( KV_JOBS * 3 / 4 ))
[ "$_kv_test_jobs" -lt 2 ] && _kv_test_jobs=2
KV_TEST_JOBS="${KV_TEST_JOBS:-$_kv_test_jobs}"

# ccache serves a fresh clone in another folder from a warm cache: paths are
# made relative to the clone and debug info does not pin the folder.
export CCACHE_BASEDIR="$KV_ROOT"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-20G}"

# KV_DEBUG_INFO=0 builds the same optimised code without debug info: CI sets
# it, since debug info costs a fifth of the compile time and every link.
KV_DEBUG_INFO="${KV_DEBUG_INFO:-1}"

# What the run command builds: the program and the helper programs it runs (the
# korvane target depends on those).
KV_APP_TARGETS="korvane"

# kv_build [target...]: configures build/ when needed, then builds the targets
# named, or everything.
kv_build() {
  local generator=() flags=() targets=()
  if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
  if [ "$KV_DEBUG_INFO" = 0 ]; then
    flags=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
  fi
  if [ ! -f "$KV_BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S "$KV_ROOT" -B "$KV_BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${flags[@]}"
  fi
  for t in "$@"; do targets+=(--target "$t"); done
  cmake --build "$KV_BUILD_DIR" -j "$KV_JOBS" "${targets[@]}"
}

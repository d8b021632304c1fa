# Use ccache when it is installed. The CI script sets CCACHE_BASEDIR and
# CCACHE_NOHASHDIR so that a fresh clone in another folder still hits the cache.
find_program(KV_CCACHE ccache)
if(KV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER "${KV_CCACHE}")
    set(CMAKE_CXX_COMPILER_LAUNCHER "${KV_CCACHE}")
    message(STATUS "Using ccache: ${KV_CCACHE}")
endif()

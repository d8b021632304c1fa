# Every dependency is a Debian package (scripts/setup-debian.sh installs them).

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(JUCE 7.0.5 CONFIG REQUIRED)

pkg_check_modules(KV_SYS REQUIRED IMPORTED_TARGET
    flac vorbisfile vorbisenc vorbis ogg libpng libjpeg freetype2 fontconfig alsa jack zlib)

# The page host (tools/kvpagehost): the lyrics window's web view, GTK 3 and WebKitGTK
# in a process of its own. Only that program links them.
pkg_check_modules(KV_PAGEHOST REQUIRED IMPORTED_TARGET webkit2gtk-4.0 gtk+-3.0)

# PCRE 8: the regular-expression engine.
find_path(KV_PCRE_INCLUDE pcre.h REQUIRED)
find_library(KV_PCRE_LIBRARY pcre REQUIRED)
add_library(kv_pcre INTERFACE)
target_include_directories(kv_pcre INTERFACE "${KV_PCRE_INCLUDE}")
target_link_libraries(kv_pcre INTERFACE "${KV_PCRE_LIBRARY}")

# ANTLR 4: the 4.9 C++ runtime. The imported target carries no include directory.
find_package(antlr4-runtime CONFIG REQUIRED)
find_path(KV_ANTLR4_INCLUDE antlr4-runtime.h PATH_SUFFIXES antlr4-runtime REQUIRED)
add_library(kv_antlr4 INTERFACE)
target_include_directories(kv_antlr4 SYSTEM INTERFACE "${KV_ANTLR4_INCLUDE}")
target_link_libraries(kv_antlr4 INTERFACE antlr4_static)

# The ANTLR tool (4.7.2) through Debian's wrapper script; Debian's CMake generator
# module runs "java -jar" on a jar path that does not exist, so it is not used.
find_program(KV_ANTLR4_TOOL antlr4 REQUIRED)

# Ableton Link: header only.
find_package(AbletonLink CONFIG QUIET)
find_path(KV_LINK_INCLUDE ableton/Link.hpp REQUIRED)
add_library(kv_link INTERFACE)
target_include_directories(kv_link SYSTEM INTERFACE "${KV_LINK_INCLUDE}")
target_compile_definitions(kv_link INTERFACE LINK_PLATFORM_LINUX=1)
target_link_libraries(kv_link INTERFACE Threads::Threads)

if(KV_BUILD_TESTS)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()
if(KV_BUILD_BENCHMARKS)
    find_package(benchmark REQUIRED)
endif()

# liblo: the OSC tests' peers encode their datagrams with it (the program decodes its own).
pkg_check_modules(KV_LIBLO REQUIRED IMPORTED_TARGET liblo)

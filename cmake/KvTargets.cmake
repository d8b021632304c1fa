# Helpers for our own targets.

# Warnings for our own code (JUCE and generated code are compiled without them).
add_library(kv_warnings INTERFACE)
target_compile_options(kv_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

if(KV_SANITIZE)
    add_compile_options(-fsanitize=${KV_SANITIZE} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KV_SANITIZE})
endif()

# kv_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [SUPPORT lib] [PCH_FROM target])
# Builds one GoogleTest executable and registers its tests with ctest.
# SUPPORT: the test support library with the entry point (kv_testmain unless given); PCH_FROM: the
# target whose precompiled header the tests reuse (the lowest layer's unless given).
# JACK_SUITES: the test suites of the executable that start a private JACK server (the
# suites that run the program as a performer would). They run side by side: each server
# has a name of its own and its clients' sockets a folder of their own (tests/support/
# JackServer.h). MACHINE_SUITES: those of them that measure real-time behaviour and need
# the machine to themselves (RUN_SERIAL; tests/CMakeLists.txt says which and why).
# QUICK_SUITES: suites that take a second or two and whose fault is a hang (work that
# grows with the square of its input): they get a 60 s timeout, so that such a fault
# fails the test soon.
function(kv_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT;SUPPORT;PCH_FROM" "SOURCES;LIBS;LABELS;JACK_SUITES;MACHINE_SUITES;OWN_DISPLAY_SUITES;QUICK_SUITES" ${ARGN})
    if(NOT ARG_SUPPORT)
        set(ARG_SUPPORT kv_testmain)
    endif()
    if(NOT ARG_PCH_FROM)
        set(ARG_PCH_FROM ${KV_BASE_LIBRARY})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    # The support library first: its helpers of higher layers are resolved by the
    # layer libraries after it.
    target_link_libraries(${name} PRIVATE ${ARG_SUPPORT} ${ARG_LIBS} GTest::gtest GTest::gmock kv_warnings)
    target_precompile_headers(${name} REUSE_FROM ${ARG_PCH_FROM})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    set(_discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    set(_properties TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
    if(NOT ARG_JACK_SUITES AND NOT ARG_OWN_DISPLAY_SUITES AND NOT ARG_QUICK_SUITES)
        gtest_discover_tests(${name} ${_discovery} PROPERTIES ${_properties})
        return()
    endif()
    set(_others "")
    if(ARG_QUICK_SUITES)
        list(TRANSFORM ARG_QUICK_SUITES APPEND ".*")
        list(JOIN ARG_QUICK_SUITES ":" _quick_filter)
        list(APPEND _others ${ARG_QUICK_SUITES})
        gtest_discover_tests(${name} ${_discovery} TEST_FILTER "${_quick_filter}"
                             PROPERTIES TIMEOUT 60 LABELS "${ARG_LABELS}")
    endif()
    if(ARG_JACK_SUITES)
        # These suites find the program's windows, answer its boxes and drive JACK
        # through the helper programs of tools/: a test binary built without them
        # finds no window at all.
        add_dependencies(${name} kvxwin kvjackmidi kvjackprobe kvjacksockets)
        if(ARG_MACHINE_SUITES)
            list(REMOVE_ITEM ARG_JACK_SUITES ${ARG_MACHINE_SUITES})
            list(TRANSFORM ARG_MACHINE_SUITES APPEND ".*")
            list(JOIN ARG_MACHINE_SUITES ":" _machine_filter)
            list(APPEND _others ${ARG_MACHINE_SUITES})
            gtest_discover_tests(${name} ${_discovery} TEST_FILTER "${_machine_filter}"
                                 PROPERTIES ${_properties} RUN_SERIAL TRUE ENVIRONMENT KV_PRIVATE_DISPLAY=1)
        endif()
        list(TRANSFORM ARG_JACK_SUITES APPEND ".*")
        list(JOIN ARG_JACK_SUITES ":" _jack_filter)
        list(APPEND _others ${ARG_JACK_SUITES})
        # They also get an X server each (KV_PRIVATE_DISPLAY): they press and hold keys and
        # move the pointer, which on the shared display would reach every other test.
        # Each has a JACK server of its own name, its clients' sockets in a folder of that
        # name, a home, options, logs and OSC ports of its own: they run side by side.
        # Each also takes one "jack" slot (RESOURCE_GROUPS): scripts/test.sh lets no more
        # of them run at once than there are server names (tests/CMakeLists.txt writes
        # the slots), however many tests it runs at once.
        gtest_discover_tests(${name} ${_discovery} TEST_FILTER "${_jack_filter}"
                             PROPERTIES ${_properties} ENVIRONMENT KV_PRIVATE_DISPLAY=1 RESOURCE_GROUPS jack:1)
    endif()
    if(ARG_OWN_DISPLAY_SUITES)
        # Suites that assert who holds the keyboard focus: on the shared display any other
        # test's window that comes to the front takes the focus away from them.
        list(TRANSFORM ARG_OWN_DISPLAY_SUITES APPEND ".*")
        list(JOIN ARG_OWN_DISPLAY_SUITES ":" _own_filter)
        list(APPEND _others ${ARG_OWN_DISPLAY_SUITES})
        gtest_discover_tests(${name} ${_discovery} TEST_FILTER "${_own_filter}"
                             PROPERTIES ${_properties} ENVIRONMENT KV_PRIVATE_DISPLAY=1)
    endif()
    list(JOIN _others ":" _others_filter)
    gtest_discover_tests(${name} ${_discovery} TEST_FILTER "-${_others_filter}" PROPERTIES ${_properties})
endfunction()

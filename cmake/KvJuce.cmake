# JUCE is compiled exactly once, into the static library kvjuce. The application,
# the helper executables and every test binary link this one library; none of
# them links a juce:: module target directly (module sources are INTERFACE
# sources and would be compiled again for each target).

# --- VST2 hosting header shim ------------------------------------------------
# JUCE's VST2 host includes <pluginterfaces/vst2.x/aeffect.h> and aeffectx.h.
# Debian's fst-dev provides a free header under pluginterfaces/fst/. We generate
# a shim folder that forwards the vst2.x names to it, with one change to fst.h:
# JUCE sizes the speaker arrangement as a fixed eight-element array, so the
# flexible array member becomes speakers[8] (the heap is corrupted otherwise).
set(KV_VST_SHIM_DIR "${CMAKE_BINARY_DIR}/vstshim")
set(KV_FST_DIR "/usr/include/pluginterfaces/fst")
if(NOT EXISTS "${KV_FST_DIR}/fst.h")
    message(FATAL_ERROR "fst-dev is missing: run scripts/setup-debian.sh")
endif()
file(MAKE_DIRECTORY "${KV_VST_SHIM_DIR}/pluginterfaces/vst2.x" "${KV_VST_SHIM_DIR}/pluginterfaces/fst")
file(READ "${KV_FST_DIR}/fst.h" _kv_fst_text)
string(REPLACE "t_fstSpeakerProperties speakers[];" "t_fstSpeakerProperties speakers[8];" _kv_fst_fixed "${_kv_fst_text}")
if(_kv_fst_fixed STREQUAL _kv_fst_text)
    message(FATAL_ERROR "fst.h no longer has the flexible speakers array this shim expects")
endif()
file(CONFIGURE OUTPUT "${KV_VST_SHIM_DIR}/pluginterfaces/fst/fst.h" CONTENT "${_kv_fst_fixed}" @ONLY)
foreach(_h aeffect.h aeffectx.h)
    configure_file("${KV_FST_DIR}/${_h}" "${KV_VST_SHIM_DIR}/pluginterfaces/fst/${_h}" COPYONLY)
    file(CONFIGURE OUTPUT "${KV_VST_SHIM_DIR}/pluginterfaces/vst2.x/${_h}"
         CONTENT "#pragma once\n#include <pluginterfaces/fst/${_h}>\n")
endforeach()

# --- The one JUCE library ----------------------------------------------------
add_library(kvjuce STATIC)
set_target_properties(kvjuce PROPERTIES UNITY_BUILD OFF)

# The program's JACK client is named after the program (JUCE's default is its own name).
# Only the audio-devices module reads it, so only that module is compiled with it.
get_target_property(_kv_devices_sources juce::juce_audio_devices INTERFACE_SOURCES)
foreach(_source IN LISTS _kv_devices_sources)
    if(_source MATCHES "juce_audio_devices\\.cpp$")
        set_source_files_properties("${_source}" PROPERTIES COMPILE_DEFINITIONS "JUCE_JACK_CLIENT_NAME=\"Korvane\"")
    endif()
endforeach()

target_link_libraries(kvjuce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_osc
        juce::juce_recommended_config_flags
    PUBLIC
        PkgConfig::KV_SYS
        Threads::Threads
        ${CMAKE_DL_LIBS}
        rt)

target_include_directories(kvjuce BEFORE PUBLIC "${KV_VST_SHIM_DIR}")

target_compile_definitions(kvjuce PUBLIC
    JUCE_STANDALONE_APPLICATION=1
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_PLUGINHOST_VST=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LADSPA=0
    JUCE_PLUGINHOST_LV2=0
    JUCE_JACK=1
    JUCE_ALSA=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_MP3AUDIOFORMAT=1
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    JUCE_USE_XCURSOR=1
    $<$<CONFIG:Debug>:DEBUG=1 _DEBUG=1>
    $<$<NOT:$<CONFIG:Debug>>:NDEBUG=1>)

# Targets that link kvjuce see JUCE's module headers and definitions.
target_include_directories(kvjuce INTERFACE $<TARGET_PROPERTY:kvjuce,INCLUDE_DIRECTORIES>)
target_compile_definitions(kvjuce INTERFACE $<TARGET_PROPERTY:kvjuce,COMPILE_DEFINITIONS>)
target_compile_options(kvjuce PRIVATE -w)

# Binary resources (images and the like) compiled into the program as data.
# Every file under resources/ becomes two symbols in namespace KvResources:
#   extern const unsigned char <name>[];   extern const int <name>Size;
# where <name> is the file's path below resources/ with every character that is not
# a letter or digit replaced by "_" (resources/images/splash.png -> images_splash_png).
# Include "KvResources.h" to use them. Adding a file needs a re-configure only.

function(kv_generate_resources out_dir out_sources)
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/resources/*")
    list(SORT _files)
    set(_header "// Generated from resources/: do not edit.\n#pragma once\n\nnamespace KvResources\n{\n")
    set(_sources "")
    foreach(_file IN LISTS _files)
        file(RELATIVE_PATH _rel "${PROJECT_SOURCE_DIR}/resources" "${_file}")
        string(MAKE_C_IDENTIFIER "${_rel}" _name)
        set(_cpp "${out_dir}/KvResource_${_name}.cpp")
        string(APPEND _header "extern const unsigned char ${_name}[];\nextern const int ${_name}Size;\n")
        file(SIZE "${_file}" _size)
        file(READ "${_file}" _hex HEX)
        string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
        string(REGEX REPLACE "((0x..,){24})" "\\1\n" _bytes "${_bytes}")
        file(CONFIGURE OUTPUT "${_cpp}" CONTENT
             "// Generated from resources/${_rel}: do not edit.\n#include \"KvResources.h\"\n\nnamespace KvResources\n{\nconst unsigned char ${_name}[] = {\n${_bytes}\n0 };\nconst int ${_name}Size = ${_size};\n}\n" @ONLY)
        list(APPEND _sources "${_cpp}")
    endforeach()
    string(APPEND _header "}\n")
    file(CONFIGURE OUTPUT "${out_dir}/KvResources.h" CONTENT "${_header}" @ONLY)
    set(${out_sources} ${_sources} PARENT_SCOPE)
endfunction()

# Files from installed packages compiled into the program as data (the embedded
# typefaces): kv_embed_files(<out_dir> <header name> <namespace> NAME PATH [NAME PATH ...])
# writes <header name> declaring, in the namespace, for each NAME
#   extern const unsigned char NAME[];   extern const int NAMESize;
# and one source per file; the sources are returned in KV_EMBEDDED_SOURCES. A missing
# file stops the configuration with the package that provides it named by the caller.
function(kv_embed_files out_dir header namespace)
    set(_args ${ARGN})
    set(_decls "")
    set(_sources "")
    list(LENGTH _args _count)
    math(EXPR _last "${_count} - 1")
    foreach(_i RANGE 0 ${_last} 2)
        math(EXPR _j "${_i} + 1")
        list(GET _args ${_i} _name)
        list(GET _args ${_j} _file)
        if(NOT EXISTS "${_file}")
            message(FATAL_ERROR "Embedded file ${_file} is missing: run scripts/setup-debian.sh")
        endif()
        set(_cpp "${out_dir}/${namespace}_${_name}.cpp")
        string(APPEND _decls "extern const unsigned char ${_name}[];\nextern const int ${_name}Size;\n")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_file}")
        if("${_file}" IS_NEWER_THAN "${_cpp}")
            file(SIZE "${_file}" _size)
            file(READ "${_file}" _hex HEX)
            string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
            string(REGEX REPLACE "((0x..,){24})" "\\1\n" _bytes "${_bytes}")
            file(WRITE "${_cpp}"
                 "// Generated from ${_file}: do not edit.\n#include \"${header}\"\n\nnamespace ${namespace}\n{\nconst unsigned char ${_name}[] = {\n${_bytes}\n0 };\nconst int ${_name}Size = ${_size};\n}\n")
        endif()
        list(APPEND _sources "${_cpp}")
    endforeach()
    file(CONFIGURE OUTPUT "${out_dir}/${header}" CONTENT
         "// Generated: do not edit.\n#pragma once\n\nnamespace ${namespace}\n{\n${_decls}}\n" @ONLY)
    set(KV_EMBEDDED_SOURCES ${_sources} PARENT_SCOPE)
endfunction()

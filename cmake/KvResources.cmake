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

# The layers of the system, read from cmake/KvLayers.txt (the one place the order
# is written; tools/layers/check-layers.sh reads the same file).
#
# After include(KvLayers):
#   KV_LAYERS                 the layer names, lowest first
#   KV_LAYER_FOLDERS_<layer>  the folders under src/ of a layer, lowest first
# kv_layer_of(<out> <path below src/>) sets <out> to the layer of the deepest listed
# folder that holds the path (empty when none does).

set(KV_LAYERS "")
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/KvLayers.txt" _kv_layer_lines)
foreach(_line IN LISTS _kv_layer_lines)
    string(REGEX REPLACE "#.*$" "" _line "${_line}")
    string(STRIP "${_line}" _line)
    if(_line STREQUAL "")
        continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" _words "${_line}")
    list(POP_FRONT _words _layer)
    list(APPEND KV_LAYERS ${_layer})
    set(KV_LAYER_FOLDERS_${_layer} ${_words})
    foreach(_folder IN LISTS _words)
        set("_KV_FOLDER_LAYER_${_folder}" ${_layer})
    endforeach()
endforeach()

function(kv_layer_of out path)
    get_filename_component(_dir "${path}" DIRECTORY)
    while(NOT _dir STREQUAL "")
        if(DEFINED "_KV_FOLDER_LAYER_${_dir}")
            set(${out} "${_KV_FOLDER_LAYER_${_dir}}" PARENT_SCOPE)
            return()
        endif()
        get_filename_component(_dir "${_dir}" DIRECTORY)
    endwhile()
    set(${out} "" PARENT_SCOPE)
endfunction()

# The typefaces compiled into the program (ui/EmbeddedFonts): Open Sans stands for
# the UI typeface and Humor Sans for the handwriting of the tape labels. Both come
# from Debian packages (scripts/setup-debian.sh installs them); their licences are
# copied beside the program into the build tree's licences/ folder.
include(KvResources)

function(kv_generate_fonts out_dir out_sources)
    set(_open "/usr/share/fonts/truetype/open-sans")
    set(_humor "/usr/share/fonts/truetype/humor-sans")
    kv_embed_files("${out_dir}" "KvFonts.h" "KvFonts"
        uiRegular "${_open}/OpenSans-Regular.ttf"
        uiBold "${_open}/OpenSans-Bold.ttf"
        uiItalic "${_open}/OpenSans-Italic.ttf"
        uiBoldItalic "${_open}/OpenSans-BoldItalic.ttf"
        handwriting "${_humor}/Humor-Sans.ttf")

    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/licences")
    foreach(_package fonts-open-sans fonts-humor-sans)
        if(EXISTS "/usr/share/doc/${_package}/copyright")
            configure_file("/usr/share/doc/${_package}/copyright" "${CMAKE_BINARY_DIR}/licences/${_package}.copyright" COPYONLY)
        endif()
    endforeach()
    set(${out_sources} ${KV_EMBEDDED_SOURCES} PARENT_SCOPE)
endfunction()

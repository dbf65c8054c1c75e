# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows resources of ledora.exe: its icon, an .ico with 16, 32, 48 and 256 pixel pictures rendered
# at build time from the window icon's SVG (rsvg-convert, Debian's librsvg2-bin), and a version resource
# with the product name, version and copyright.
enable_language(RC)
find_program(LEDORA_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(LEDORA_PYTHON3 python3 REQUIRED)

set(LEDORA_ICON_SOURCE "${PROJECT_SOURCE_DIR}/resources/ledora.svg")
set(LEDORA_ICON_DIR "${PROJECT_BINARY_DIR}/windows-resources")
set(LEDORA_ICON_FILE "${LEDORA_ICON_DIR}/ledora.ico")
set(LEDORA_ICON_PICTURES)
set(LEDORA_ICON_COMMANDS)
foreach(size IN ITEMS 16 32 48 256)
    set(picture "${LEDORA_ICON_DIR}/ledora-${size}.png")
    list(APPEND LEDORA_ICON_PICTURES "${picture}")
    list(APPEND LEDORA_ICON_COMMANDS
        COMMAND "${LEDORA_RSVG_CONVERT}" --width ${size} --height ${size} --output "${picture}" "${LEDORA_ICON_SOURCE}")
endforeach()
add_custom_command(OUTPUT "${LEDORA_ICON_FILE}"
    ${LEDORA_ICON_COMMANDS}
    COMMAND "${LEDORA_PYTHON3}" "${PROJECT_SOURCE_DIR}/packaging/windows/make-ico.py" "${LEDORA_ICON_FILE}"
        ${LEDORA_ICON_PICTURES}
    DEPENDS "${LEDORA_ICON_SOURCE}" "${PROJECT_SOURCE_DIR}/packaging/windows/make-ico.py"
    COMMENT "Rendering the program's icon"
    VERBATIM)
add_custom_target(ledora_icon DEPENDS "${LEDORA_ICON_FILE}")
file(MAKE_DIRECTORY "${LEDORA_ICON_DIR}")

# FILEVERSION and PRODUCTVERSION take four numbers.
set(LEDORA_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0")
if(PROJECT_VERSION_PATCH)
    set(LEDORA_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
endif()
configure_file("${PROJECT_SOURCE_DIR}/packaging/windows/ledora.rc.in" "${LEDORA_ICON_DIR}/ledora.rc" @ONLY)
set_source_files_properties("${LEDORA_ICON_DIR}/ledora.rc" PROPERTIES OBJECT_DEPENDS "${LEDORA_ICON_FILE}")
target_sources(ledora PRIVATE "${LEDORA_ICON_DIR}/ledora.rc")
add_dependencies(ledora ledora_icon)

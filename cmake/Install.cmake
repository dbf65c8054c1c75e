# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where a Linux desktop expects it: the program and its launcher, the
# desktop entry, the icon, the AppStream metainfo file and the documents.
#
# The program reads its data and opens its documents in the working directory. The launcher
# `quendral-ledora`, which the desktop entry starts, runs it in a folder of the user's own and links
# the documents there from the program's data folder (share/quendral-ledora), laid out the way the
# program looks for them. The same documents lie in share/doc/quendral-ledora for reading; the
# program does not depend on that copy, since systems may leave share/doc out.
include(GNUInstallDirs)

set(LEDORA_APPLICATION_ID "example.quendral.Ledora")
set(LEDORA_INSTALL_NAME "quendral-ledora")
set(LEDORA_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/${LEDORA_INSTALL_NAME}")
set(LEDORA_INSTALL_DOC_DIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${LEDORA_INSTALL_NAME}")

# The launcher finds the program and the documents relative to its own folder, so that an
# installation under another prefix or a package unpacked into another root starts its own files.
set(LEDORA_LAUNCHER_PROGRAM "ledora")
file(RELATIVE_PATH LEDORA_LAUNCHER_DOCUMENTS
    "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/${LEDORA_INSTALL_NAME}")
configure_file("${CMAKE_SOURCE_DIR}/packaging/quendral-ledora.in"
    "${CMAKE_BINARY_DIR}/packaging/${LEDORA_INSTALL_NAME}" @ONLY)

install(TARGETS ledora RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(PROGRAMS "${CMAKE_BINARY_DIR}/packaging/${LEDORA_INSTALL_NAME}" DESTINATION "${CMAKE_INSTALL_BINDIR}")

install(FILES "${CMAKE_SOURCE_DIR}/packaging/${LEDORA_APPLICATION_ID}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${CMAKE_SOURCE_DIR}/resources/ledora.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps"
    RENAME "${LEDORA_APPLICATION_ID}.svg")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/${LEDORA_APPLICATION_ID}.metainfo.xml"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# The documents in the layout of the working directory, for the launcher's links.
install(FILES "${CMAKE_SOURCE_DIR}/docs/Help.htm" "${CMAKE_SOURCE_DIR}/docs/Options.htm"
    DESTINATION "${LEDORA_INSTALL_DATA_DIR}/docs")
install(FILES "${CMAKE_SOURCE_DIR}/Ledora.txt" "${CMAKE_SOURCE_DIR}/License.txt" "${CMAKE_SOURCE_DIR}/COPYING"
    DESTINATION "${LEDORA_INSTALL_DATA_DIR}")

# The documents for reading, and the Debian copyright file beside them.
install(FILES
        "${CMAKE_SOURCE_DIR}/docs/Help.htm"
        "${CMAKE_SOURCE_DIR}/docs/Options.htm"
        "${CMAKE_SOURCE_DIR}/Ledora.txt"
        "${CMAKE_SOURCE_DIR}/License.txt"
        "${CMAKE_SOURCE_DIR}/COPYING"
        "${CMAKE_SOURCE_DIR}/packaging/copyright"
    DESTINATION "${LEDORA_INSTALL_DOC_DIR}")

# The manual page (one page for both commands) and the change log, compressed the way Debian
# expects: gzip at the highest level, without the file's name and time, so that builds repeat.
find_program(LEDORA_GZIP gzip REQUIRED)
set(LEDORA_COMPRESSED_DIR "${CMAKE_BINARY_DIR}/packaging/compressed")
set(LEDORA_COMPRESSED_FILES)
foreach(source IN ITEMS quendral-ledora.1 changelog)
    set(output "${LEDORA_COMPRESSED_DIR}/${source}.gz")
    add_custom_command(OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/packaging/${source}" "${LEDORA_COMPRESSED_DIR}/${source}"
        COMMAND "${LEDORA_GZIP}" -9nf "${LEDORA_COMPRESSED_DIR}/${source}"
        DEPENDS "${CMAKE_SOURCE_DIR}/packaging/${source}"
        COMMENT "Compressing ${source}"
        VERBATIM)
    list(APPEND LEDORA_COMPRESSED_FILES "${output}")
endforeach()
add_custom_target(ledora_packaging_files ALL DEPENDS ${LEDORA_COMPRESSED_FILES})
file(MAKE_DIRECTORY "${LEDORA_COMPRESSED_DIR}")
file(CREATE_LINK quendral-ledora.1.gz "${LEDORA_COMPRESSED_DIR}/ledora.1.gz" SYMBOLIC)

install(FILES "${LEDORA_COMPRESSED_DIR}/quendral-ledora.1.gz" "${LEDORA_COMPRESSED_DIR}/ledora.1.gz"
    DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${LEDORA_COMPRESSED_DIR}/changelog.gz" DESTINATION "${LEDORA_INSTALL_DOC_DIR}")
install(FILES "${CMAKE_SOURCE_DIR}/packaging/quendral-ledora.lintian-overrides"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/lintian/overrides"
    RENAME "${LEDORA_INSTALL_NAME}")

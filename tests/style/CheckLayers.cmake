# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the ledger or storage layer includes a header it must not see, naming each include:
#     cmake -DSOURCE_DIR=<source tree> [-DQT_FREE_FILES=<file>,<file>...] -P CheckLayers.cmake
# Both layers use the standard library only: no Qt header (<QString>, <QtCore/...>, <qglobal.h>) and no header
# of ui/ or app/; the ledger does not include storage/ either, since storage builds on it. app/ holds two targets:
# the program (Qt) and the desktop-window layer `desktop_windows` (no Qt). QT_FREE_FILES (paths relative to the
# source tree) are the latter's files, as app/CMakeLists.txt lists them: they include no Qt header and no header
# of ui/.
set(qt_header "[<\"](Qt[A-Za-z0-9]*/|Q[A-Za-z0-9_]*[>\"]|q[a-z0-9_]*\\.h[>\"])")
set(upper_layer_header "[<\"](\\.\\./)*(ui|app)/")
set(storage_header "[<\"](\\.\\./)*storage/")

set(faults "")
foreach(layer IN ITEMS ledger storage)
    file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${layer}/*")
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.(h|hpp|cpp|cc|cxx|inl)$")
            continue()
        endif()
        file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" header "${line}")
            if(header MATCHES "^${qt_header}" OR header MATCHES "^${upper_layer_header}"
                OR (layer STREQUAL "ledger" AND header MATCHES "^${storage_header}"))
                string(APPEND faults "\n    ${source}: #include ${header}")
            endif()
        endforeach()
    endforeach()
endforeach()

string(REPLACE "," ";" qt_free_files "${QT_FREE_FILES}")
foreach(source IN LISTS qt_free_files)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*" "" header "${line}")
        if(header MATCHES "^${qt_header}" OR header MATCHES "^[<\"](\\.\\./)*ui/")
            string(APPEND faults "\n    ${source}: #include ${header}")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "The ledger and storage layers use the standard library only, and the desktop-window layer "
        "(target desktop_windows in app/) no Qt; these includes reach above:${faults}")
endif()
message(STATUS "ledger/ and storage/ include no Qt header and no header of a layer above them; "
    "the desktop-window layer (target desktop_windows in app/) includes no Qt header and no header of ui/")

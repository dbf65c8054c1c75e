# SPDX-License-Identifier: GPL-3.0-or-later
# The tool bar's pictures, the window icon, the tray's running stopwatch and the About window's product picture, compiled into the
# ui library under ":/pictures". For a static library Qt builds the resource into an object library
# that is linked into every executable linking ui, so the pictures register themselves at start-up.
qt_add_resources(ui "pictures"
    PREFIX "/pictures"
    BASE "${CMAKE_SOURCE_DIR}/resources"
    FILES
        "${CMAKE_SOURCE_DIR}/resources/stopwatch-stopped.svg"
        "${CMAKE_SOURCE_DIR}/resources/plus-minus.svg"
        "${CMAKE_SOURCE_DIR}/resources/stopwatch-greyed.svg"
        "${CMAKE_SOURCE_DIR}/resources/circular-arrow.svg"
        "${CMAKE_SOURCE_DIR}/resources/plus.svg"
        "${CMAKE_SOURCE_DIR}/resources/minus.svg"
        "${CMAKE_SOURCE_DIR}/resources/sheet-pen.svg"
        "${CMAKE_SOURCE_DIR}/resources/folder-arrow.svg"
        "${CMAKE_SOURCE_DIR}/resources/question-mark.svg"
        "${CMAKE_SOURCE_DIR}/resources/red-x.svg"
        "${CMAKE_SOURCE_DIR}/resources/no-entry.svg"
        "${CMAKE_SOURCE_DIR}/resources/sheet-minus.svg"
        "${CMAKE_SOURCE_DIR}/resources/sheet-plus.svg"
        "${CMAKE_SOURCE_DIR}/resources/ledora.svg"
        "${CMAKE_SOURCE_DIR}/resources/stopwatch.svg"
        "${CMAKE_SOURCE_DIR}/resources/product.jpg"
        "${CMAKE_SOURCE_DIR}/resources/product.svg"
)

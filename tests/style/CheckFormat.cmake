# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a C++ file that git tracks differs from the committed .clang-format, naming each place:
#     cmake -DSOURCE_DIR=<source tree> -P CheckFormat.cmake
# Debian 12's clang-format (version 14) is the reference; another version may lay out some lines otherwise.
# `make format` rewrites the files in place.
find_program(LEDORA_CLANG_FORMAT NAMES clang-format-14 clang-format)
if(NOT LEDORA_CLANG_FORMAT)
    message(FATAL_ERROR "clang-format is missing; on Debian, install the package clang-format.")
endif()

# The files git tracks; outside a checkout, the C++ files of the project's folders.
find_package(Git QUIET)
set(files "")
if(GIT_EXECUTABLE)
    execute_process(COMMAND "${GIT_EXECUTABLE}" ls-files -- "*.cpp" "*.h"
        WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE listed OUTPUT_VARIABLE files ERROR_QUIET)
    if(listed EQUAL 0)
        string(REPLACE "\n" ";" files "${files}")
    else()
        set(files "")
    endif()
endif()
if(NOT files)
    file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}"
        "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/app/*.h" "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h"
        "${SOURCE_DIR}/ledger/*.cpp" "${SOURCE_DIR}/ledger/*.h" "${SOURCE_DIR}/storage/*.cpp" "${SOURCE_DIR}/storage/*.h"
        "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h" "${SOURCE_DIR}/ui/*.cpp" "${SOURCE_DIR}/ui/*.h")
endif()
list(FILTER files EXCLUDE REGEX "^$")
if(NOT files)
    message(FATAL_ERROR "No C++ files found in ${SOURCE_DIR}.")
endif()

execute_process(COMMAND "${LEDORA_CLANG_FORMAT}" --dry-run -Werror ${files}
    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE formatted)
if(NOT formatted EQUAL 0)
    message(FATAL_ERROR "The files above differ from .clang-format; `make format` lays them out.")
endif()
list(LENGTH files count)
message(STATUS "${count} files follow .clang-format")

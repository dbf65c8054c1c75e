# SPDX-License-Identifier: GPL-3.0-or-later
# Lays out the portable folder of the Windows program (cmake -P, run by the build; see
# cmake/WindowsPackage.cmake): the program, the Qt plug-ins it loads, every DLL that the program and those
# plug-ins import directly or through another DLL that is found in the Qt or MinGW folders (and no other),
# and the documents that its Help menu opens. A DLL found in none of those folders is one of Windows' own.
#
#     cmake -DPROGRAM=ledora.exe -DOUTPUT=DIR -DSOURCE_DIR=DIR -DQT_PREFIX=DIR -DPLUGINS=a/b.dll;...
#           -DDLL_DIRS=DIR;... -DOBJDUMP=objdump -DSTRIP=strip -P WindowsDeploy.cmake
cmake_minimum_required(VERSION 3.25)
foreach(variable IN ITEMS PROGRAM OUTPUT SOURCE_DIR QT_PREFIX PLUGINS DLL_DIRS OBJDUMP STRIP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "WindowsDeploy.cmake needs -D${variable}=...")
    endif()
endforeach()

file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}/docs")

get_filename_component(program_name "${PROGRAM}" NAME)
file(COPY_FILE "${PROGRAM}" "${OUTPUT}/${program_name}")
file(COPY "${SOURCE_DIR}/docs/Help.htm" "${SOURCE_DIR}/docs/Options.htm" DESTINATION "${OUTPUT}/docs")
file(COPY "${SOURCE_DIR}/Ledora.txt" "${SOURCE_DIR}/License.txt" DESTINATION "${OUTPUT}")

set(queue "${OUTPUT}/${program_name}")
foreach(plugin IN LISTS PLUGINS)
    if(NOT EXISTS "${QT_PREFIX}/plugins/${plugin}")
        message(FATAL_ERROR "The Qt plug-in ${QT_PREFIX}/plugins/${plugin} is missing")
    endif()
    get_filename_component(folder "${plugin}" DIRECTORY)
    file(COPY "${QT_PREFIX}/plugins/${plugin}" DESTINATION "${OUTPUT}/${folder}")
    list(APPEND queue "${OUTPUT}/${plugin}")
endforeach()

set(copied)
set(system)
while(queue)
    list(POP_FRONT queue file)
    # Debugging information is left out of what is shipped.
    execute_process(COMMAND "${STRIP}" --strip-debug "${file}" COMMAND_ERROR_IS_FATAL ANY)
    execute_process(COMMAND "${OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(import IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" dll "${import}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" key)
        if(key IN_LIST copied OR key IN_LIST system)
            continue()
        endif()
        set(found "")
        foreach(folder IN ITEMS "${QT_PREFIX}/bin" ${DLL_DIRS})
            if(EXISTS "${folder}/${dll}")
                set(found "${folder}/${dll}")
                break()
            endif()
        endforeach()
        if(found)
            file(COPY "${found}" DESTINATION "${OUTPUT}")
            list(APPEND copied "${key}")
            list(APPEND queue "${OUTPUT}/${dll}")
        else()
            list(APPEND system "${key}")
        endif()
    endforeach()
endwhile()

list(SORT copied)
list(SORT system)
string(REPLACE ";" " " copied_text "${copied}")
string(REPLACE ";" " " system_text "${system}")
message(STATUS "Portable folder ${OUTPUT}: ${copied_text}; from Windows: ${system_text}")

# SPDX-License-Identifier: GPL-3.0-or-later
# What a Windows user gets, made from Linux by CPack (`make package-windows`, or in the build tree
# `cpack -G ZIP` and `cpack -G NSIS`):
#
#   quendral-ledora-<version>-win64.zip         the portable folder: ledora.exe, the Qt DLLs and plug-ins it
#                                               uses, the MinGW run-time DLLs, Ledora.txt, License.txt, docs/
#   quendral-ledora-<version>-win64-setup.exe   an NSIS installer of the same files and the Start-menu
#                                               launcher, for the user alone or for all users
#
# The portable folder is laid out by the build (cmake/WindowsDeploy.cmake) in windows-portable/.
include(cmake/WindowsResources.cmake)

# --- The portable folder ---
# The plug-ins that the program loads: the platform, the native look, and the JPEG reader for the About
# window's picture (the SVG pictures are drawn by Qt Svg itself, which the program links).
set(LEDORA_QT_PLUGINS platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qjpeg.dll)
# The MinGW run-time DLLs that Qt's DLLs import: where the compiler finds them (beside its libraries on
# Debian, in its bin folder on Windows).
set(LEDORA_MINGW_DLL_DIRS)
foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-file-name=${dll}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(IS_ABSOLUTE "${path}" AND EXISTS "${path}")
        get_filename_component(folder "${path}" DIRECTORY)
        list(APPEND LEDORA_MINGW_DLL_DIRS "${folder}")
    endif()
endforeach()
get_filename_component(LEDORA_COMPILER_BIN_DIR "${CMAKE_CXX_COMPILER}" DIRECTORY)
list(APPEND LEDORA_MINGW_DLL_DIRS "${LEDORA_COMPILER_BIN_DIR}")
list(REMOVE_DUPLICATES LEDORA_MINGW_DLL_DIRS)
find_program(LEDORA_OBJDUMP NAMES ${LEDORA_MINGW_TRIPLET}-objdump objdump HINTS "${LEDORA_COMPILER_BIN_DIR}" REQUIRED)
find_program(LEDORA_STRIP NAMES ${LEDORA_MINGW_TRIPLET}-strip strip HINTS "${LEDORA_COMPILER_BIN_DIR}" REQUIRED)

set(LEDORA_PORTABLE_DIR "${PROJECT_BINARY_DIR}/windows-portable")
set(LEDORA_PORTABLE_STAMP "${PROJECT_BINARY_DIR}/windows-portable.stamp")
add_custom_command(OUTPUT "${LEDORA_PORTABLE_STAMP}"
    COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:ledora>" "-DOUTPUT=${LEDORA_PORTABLE_DIR}"
        "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}" "-DQT_PREFIX=${QT6_INSTALL_PREFIX}" "-DPLUGINS=${LEDORA_QT_PLUGINS}"
        "-DDLL_DIRS=${LEDORA_MINGW_DLL_DIRS}" "-DOBJDUMP=${LEDORA_OBJDUMP}" "-DSTRIP=${LEDORA_STRIP}"
        -P "${PROJECT_SOURCE_DIR}/cmake/WindowsDeploy.cmake"
    COMMAND "${CMAKE_COMMAND}" -E touch "${LEDORA_PORTABLE_STAMP}"
    DEPENDS ledora "${PROJECT_SOURCE_DIR}/cmake/WindowsDeploy.cmake" "${PROJECT_SOURCE_DIR}/docs/Help.htm"
        "${PROJECT_SOURCE_DIR}/docs/Options.htm" "${PROJECT_SOURCE_DIR}/Ledora.txt" "${PROJECT_SOURCE_DIR}/License.txt"
    COMMENT "Laying out the portable folder"
    VERBATIM)
add_custom_target(ledora_portable ALL DEPENDS "${LEDORA_PORTABLE_STAMP}")

# --- The launcher of the Start-menu entry (packaging/windows/Launcher.cpp) ---
file(WRITE "${LEDORA_ICON_DIR}/launcher.rc" "1 ICON \"${LEDORA_ICON_FILE}\"\n")
set_source_files_properties("${LEDORA_ICON_DIR}/launcher.rc" PROPERTIES OBJECT_DEPENDS "${LEDORA_ICON_FILE}")
add_executable(ledora_launcher WIN32 "${PROJECT_SOURCE_DIR}/packaging/windows/Launcher.cpp"
    "${LEDORA_ICON_DIR}/launcher.rc")
set_target_properties(ledora_launcher PROPERTIES OUTPUT_NAME ledora-start RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
target_link_libraries(ledora_launcher PRIVATE ledora_build_settings shell32 ole32 uuid user32)
target_link_options(ledora_launcher PRIVATE -s)
add_dependencies(ledora_launcher ledora_icon)

# --- CPack: the zip of the portable folder, and the installer ---
install(DIRECTORY "${LEDORA_PORTABLE_DIR}/" DESTINATION .)
install(PROGRAMS "$<TARGET_FILE:ledora_launcher>" DESTINATION .)

set(CPACK_PACKAGE_NAME "quendral-ledora")
set(CPACK_PACKAGE_VENDOR "Quendral")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Quendral Ledora, a time tracker for the tasks of one person")
set(CPACK_PACKAGE_FILE_NAME "quendral-ledora-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Quendral Ledora")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quendral.example/ledora")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/License.txt")
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_SOURCE_GENERATOR "")
# The installer's script is packaging/windows/NSIS.template.in, which CPack finds on the module path.
list(PREPEND CMAKE_MODULE_PATH "${PROJECT_SOURCE_DIR}/packaging/windows")
set(CPACK_NSIS_MUI_ICON "${LEDORA_ICON_FILE}")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
set(CPACK_NSIS_CONTACT "support@quendral.example")
# The zip holds the portable folder alone, under a top folder of the package's name; the installer also
# the launcher, and its file is named as a setup program.
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_BINARY_DIR}/WindowsPackageOptions.cmake")
file(WRITE "${CPACK_PROJECT_CONFIG_FILE}" "
if(CPACK_GENERATOR STREQUAL \"ZIP\")
    set(CPACK_INSTALL_CMAKE_PROJECTS \"\")
    set(CPACK_INSTALLED_DIRECTORIES \"${LEDORA_PORTABLE_DIR};.\")
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
elseif(CPACK_GENERATOR STREQUAL \"NSIS\")
    set(CPACK_PACKAGE_FILE_NAME \"quendral-ledora-${PROJECT_VERSION}-win64-setup\")
endif()
")
include(CPack)

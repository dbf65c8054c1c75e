# SPDX-License-Identifier: GPL-3.0-or-later
# GoogleTest and GoogleMock built by this project's compiler from Debian's source package (googletest),
# for a cross build, where the installed libraries of the build machine do not fit. It gives the same
# targets as find_package(GTest): GTest::gtest, GTest::gtest_main, GTest::gmock and GTest::gmock_main.
set(LEDORA_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest's source tree for a cross build")
if(NOT EXISTS "${LEDORA_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    message(FATAL_ERROR "No GoogleTest sources in ${LEDORA_GOOGLETEST_SOURCE_DIR}; on Debian, install the package googletest.")
endif()

set(BUILD_GMOCK ON)
set(INSTALL_GTEST OFF)
# SYSTEM: the project's warning flags never report GoogleTest's headers.
add_subdirectory("${LEDORA_GOOGLETEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)

# The tests are listed when CTest starts rather than right after each link, so that building needs no
# emulator run.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

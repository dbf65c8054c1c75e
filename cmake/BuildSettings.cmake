# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the build settings that every target of the project shares.
add_library(ledora_build_settings INTERFACE)
target_compile_features(ledora_build_settings INTERFACE cxx_std_20)
# Warnings per compiler: GCC and Clang share their flags; MSVC (and clang-cl, which takes its options) has its
# own names for the same checks (C4265: a class with virtual functions and a destructor that is not virtual;
# C4263/C4264: a member function that hides a virtual one), reads the sources as UTF-8 and follows the
# standard strictly.
if(MSVC)
    target_compile_options(ledora_build_settings INTERFACE
        /W4 /w14265 /w14263 /w14264 /permissive- /Zc:__cplusplus /utf-8)
    set(ledora_warnings_as_errors /WX)
else()
    target_compile_options(ledora_build_settings INTERFACE
        -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
    set(ledora_warnings_as_errors -Werror)
endif()
target_compile_definitions(ledora_build_settings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The Windows headers without the min and max macros and the rarely used parts.
if(WIN32)
    target_compile_definitions(ledora_build_settings INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
if(LEDORA_CI)
    target_compile_options(ledora_build_settings INTERFACE ${ledora_warnings_as_errors})
    target_compile_definitions(ledora_build_settings INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# MSVC has AddressSanitizer only.
if(LEDORA_SANITIZE AND MSVC)
    target_compile_options(ledora_build_settings INTERFACE /fsanitize=address)
elseif(LEDORA_SANITIZE)
    target_compile_options(ledora_build_settings INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(ledora_build_settings INTERFACE -fsanitize=address,undefined)
endif()

# Hardening of the shipped program: checked libc calls in optimised builds, and a read-only
# relocation table bound at start.
if(NOT WIN32 AND NOT LEDORA_SANITIZE)
    target_compile_definitions(ledora_build_settings INTERFACE
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    target_link_options(ledora_build_settings INTERFACE -Wl,-z,relro,-z,now)
endif()

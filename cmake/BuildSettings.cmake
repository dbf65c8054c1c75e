# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the build settings that every target of the project shares.
add_library(ledora_build_settings INTERFACE)
target_compile_features(ledora_build_settings INTERFACE cxx_std_20)
target_compile_options(ledora_build_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual)
target_compile_definitions(ledora_build_settings INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# The Windows headers without the min and max macros and the rarely used parts.
if(WIN32)
    target_compile_definitions(ledora_build_settings INTERFACE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
if(LEDORA_CI)
    target_compile_options(ledora_build_settings INTERFACE -Werror)
    target_compile_definitions(ledora_build_settings INTERFACE _GLIBCXX_ASSERTIONS)
endif()

if(LEDORA_SANITIZE)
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

# SPDX-License-Identifier: GPL-3.0-or-later
# One place for the language standard, warnings and Qt defines every target uses.
add_library(kelvane_options INTERFACE)
target_compile_features(kelvane_options INTERFACE cxx_std_20)
# Headers are named from src/ ("data/Dataset.h"), so that every include says
# the layer it reaches into.
target_include_directories(kelvane_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(kelvane_options INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${KELVANE_WERROR}>:-Werror>)
target_compile_definitions(kelvane_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

# -DKELVANE_SANITIZE=address,undefined builds the code that handles hostile
# files (the reader and the import fuzzer) with these sanitizers; use a build
# directory of its own. A finding stops the process, so it counts as a crash.
set(KELVANE_SANITIZE "" CACHE STRING "Sanitizers for the reader and the import fuzzer (e.g. address,undefined)")
# A finding must end the reader with a signal, which the import reports as a
# crash; a sanitizer's own exit code would pass for a refused file.
set(KELVANE_SANITIZER_ENVIRONMENT "")
if(KELVANE_SANITIZE)
    set(KELVANE_SANITIZER_ENVIRONMENT
        ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 UBSAN_OPTIONS=abort_on_error=1:print_stacktrace=1)
endif()
function(kelvane_sanitize target)
    if(KELVANE_SANITIZE)
        target_compile_options(${target} PRIVATE
            -fsanitize=${KELVANE_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${KELVANE_SANITIZE})
    endif()
endfunction()

# kelvane_add_test(name SOURCES ... LIBS ... [WIDGETS])
# Registers a QtTest executable with CTest; widget tests run offscreen.
function(kelvane_add_test name)
    cmake_parse_arguments(T "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE kelvane_options Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE KELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    # Each test keeps its start-up caches to itself, inside the build tree.
    set(environment QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache/${name}
        ${KELVANE_SANITIZER_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# Release builds carry the distribution's hardening, as a Debian package built
# by dpkg-buildpackage would: fortified libc calls, stack protector and
# clash protection, control-flow protection, position-independent executables
# and a read-only relocation table bound at start. The programs read hostile
# files, so these are on unless turned off. dpkg-buildflags gives Debian's
# current list when it is there; the list below is the floor either way.
# Its -O and -g are left out: the build type chooses those. FORTIFY needs
# optimisation, hence Release and RelWithDebInfo only; under the sanitizers it
# would hide the calls they check.
option(KELVANE_HARDENING "Build Release and RelWithDebInfo with the distribution's hardening flags" ON)
set(KELVANE_HARDENING_COMPILE_FLAGS "")
set(KELVANE_HARDENING_LINK_FLAGS "")
if(KELVANE_HARDENING)
    find_program(KELVANE_DPKG_BUILDFLAGS dpkg-buildflags)
    set(_compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection
        -fcf-protection -Wformat -Werror=format-security)
    set(_link -Wl,-z,relro -Wl,-z,now)
    if(KELVANE_DPKG_BUILDFLAGS)
        foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
            execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                    ${KELVANE_DPKG_BUILDFLAGS} --get ${_kind}
                            OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _status)
            if(NOT _status EQUAL 0)
                message(FATAL_ERROR "dpkg-buildflags --get ${_kind} failed")
            endif()
            separate_arguments(_flags UNIX_COMMAND "${_flags}")
            foreach(_flag IN LISTS _flags)
                # The build type's optimisation and debug level, and the
                # source paths dpkg maps for a reproducible package, stay
                # the build's own choice.
                if(_flag MATCHES "^-(O|g|ffile-prefix-map|fdebug-prefix-map)" OR _flag STREQUAL "-D_FORTIFY_SOURCE=2")
                    continue()
                endif()
                if(_kind STREQUAL "LDFLAGS")
                    list(APPEND _link ${_flag})
                else()
                    list(APPEND _compile ${_flag})
                endif()
            endforeach()
        endforeach()
    endif()
    if(KELVANE_SANITIZE)
        list(REMOVE_ITEM _compile -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
    endif()
    list(REMOVE_DUPLICATES _compile)
    list(REMOVE_DUPLICATES _link)
    set(KELVANE_HARDENING_COMPILE_FLAGS ${_compile})
    set(KELVANE_HARDENING_LINK_FLAGS ${_link})
    # Every target of the tree, the tools and tests included, so that what is
    # tested is built as what is shipped.
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo>:${_compile}>")
    add_link_options("$<$<CONFIG:Release,RelWithDebInfo>:${_link}>")
    include(CheckPIESupported)
    check_pie_supported(LANGUAGES C CXX)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

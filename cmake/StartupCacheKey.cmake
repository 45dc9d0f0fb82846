# SPDX-License-Identifier: GPL-3.0-or-later
# The start-up cache holds what code made from a database, so each part of
# it is valid for exactly the code that made it: its header carries the key
# of the data library and the reader, which make the copy and the columns;
# each catalogue tree carries the key of the catalogue library that built it.
# A key is a hash of the sources it covers and of the compiler and Qt that
# build them. It is the same in every program that links the library
# (kelvane and kelvane-query read each other's caches).
#
# As a script (cmake -P): hashes the files listed in INPUTS ("|" between
# them) and the text SALT into OUTPUT, a source file defining the key as the
# array SYMBOL, rewritten only when the key changes.
if(CMAKE_SCRIPT_MODE_FILE)
    string(REPLACE "|" ";" inputs "${INPUTS}")
    set(digests "${SALT}")
    foreach(input IN LISTS inputs)
        file(SHA256 "${input}" digest)
        string(APPEND digests "${digest}")
    endforeach()
    string(SHA256 key "${digests}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${key}")
    string(CONCAT text "// Generated at build time: a hash of the code that makes part of the start-up cache.\n"
           "namespace kelvane {\nextern const unsigned char ${SYMBOL}[32] = {${bytes}};\n}\n")
    if(EXISTS "${OUTPUT}")
        file(READ "${OUTPUT}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${OUTPUT}" "${text}")
    endif()
    return()
endif()

# kelvane_startup_cache_key(<target> <symbol> <file>...): compiles into the
# target the key of those files, as the array kelvane::<symbol>[32]. Called
# in the target's own folder: the custom command must live where its output
# is compiled.
function(kelvane_startup_cache_key target symbol)
    set(inputs ${ARGN})
    list(SORT inputs)
    string(JOIN "|" input_text ${inputs})
    set(salt "${PROJECT_VERSION} ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${Qt6_VERSION} ${CMAKE_BUILD_TYPE}")
    set(output ${CMAKE_BINARY_DIR}/generated/${symbol}.cpp)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} "-DINPUTS=${input_text}" "-DSALT=${salt}" -DSYMBOL=${symbol} -DOUTPUT=${output}
                -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
        DEPENDS ${inputs} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
        COMMENT "Start-up cache key ${symbol}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()

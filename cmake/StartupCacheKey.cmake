# The start-up cache holds what the data and catalogue code made from a
# database, so it is valid for exactly that code: its key is a hash of the
# sources of the libraries and the reader that produce it, and of the
# compiler and Qt that build them. It is the same in every program that
# links them (kelvane and kelvane-query read each other's caches).
#
# As a script (cmake -P): hashes the files listed in INPUTS ("|" between
# them) and the text SALT into OUTPUT, a source file defining the key,
# rewritten only when the key changes.
if(CMAKE_SCRIPT_MODE_FILE)
    string(REPLACE "|" ";" inputs "${INPUTS}")
    set(digests "${SALT}")
    foreach(input IN LISTS inputs)
        file(SHA256 "${input}" digest)
        string(APPEND digests "${digest}")
    endforeach()
    string(SHA256 key "${digests}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " bytes "${key}")
    string(CONCAT text "// Generated at build time: a hash of the code that makes the start-up cache.\n"
           "namespace kelvane {\nextern const unsigned char startupCacheBuildKey[32] = {${bytes}};\n}\n")
    if(EXISTS "${OUTPUT}")
        file(READ "${OUTPUT}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${OUTPUT}" "${text}")
    endif()
    return()
endif()

# Included by the data library's folder: the custom command must live
# where its output is compiled.
file(GLOB key_inputs CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/data/*.cpp ${PROJECT_SOURCE_DIR}/src/data/*.h
    ${PROJECT_SOURCE_DIR}/src/data/reader/*.cpp ${PROJECT_SOURCE_DIR}/src/data/reader/*.h
    ${PROJECT_SOURCE_DIR}/src/catalogues/*.cpp ${PROJECT_SOURCE_DIR}/src/catalogues/*.h)
list(SORT key_inputs)
string(JOIN "|" key_input_text ${key_inputs})
set(key_salt "${PROJECT_VERSION} ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} ${Qt6_VERSION} ${CMAKE_BUILD_TYPE}")
set(key_source ${CMAKE_BINARY_DIR}/generated/StartupCacheKey.cpp)
add_custom_command(OUTPUT ${key_source}
    COMMAND ${CMAKE_COMMAND} "-DINPUTS=${key_input_text}" "-DSALT=${key_salt}" -DOUTPUT=${key_source}
            -P ${CMAKE_CURRENT_LIST_FILE}
    DEPENDS ${key_inputs} ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Start-up cache key"
    VERBATIM)
target_sources(kelvane_data PRIVATE ${key_source})

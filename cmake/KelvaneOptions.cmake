# One place for the language standard, warnings and Qt defines every target uses.
add_library(kelvane_options INTERFACE)
target_compile_features(kelvane_options INTERFACE cxx_std_20)
target_compile_options(kelvane_options INTERFACE -Wall -Wextra -Wpedantic
    $<$<BOOL:${KELVANE_WERROR}>:-Werror>)
target_compile_definitions(kelvane_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)

# kelvane_add_test(name SOURCES ... LIBS ... [WIDGETS])
# Registers a QtTest executable with CTest; widget tests run offscreen.
function(kelvane_add_test name)
    cmake_parse_arguments(T "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE kelvane_options Qt6::Test ${T_LIBS})
    target_compile_definitions(${name} PRIVATE
        KELVANE_SHARED_DIR="${PROJECT_SOURCE_DIR}/../shared"
        KELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache/${name}"
        TIMEOUT 300)
endfunction()

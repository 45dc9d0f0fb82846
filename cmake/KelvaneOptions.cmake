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

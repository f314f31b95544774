# Precompiled headers. The standard headers that most of the program's files include are compiled
# once for the floors' libraries, and once more together with GoogleTest for the test binaries,
# instead of once in every file: the compiler then spends its time on the files' own code. The
# libraries of the floors share one header, as do the test binaries and their support library.
# With -DQEL_PCH=OFF every file includes what it needs as written, which is also how a missing
# include shows.
# Only with clang (the sanitizer build): g++ 12 compiles the same files with the header set in front
# to different inlining and then warns of array bounds that std::string's operator+ cannot break
# (-Warray-bounds, an error under QEL_WERROR), so the g++ build compiles each file on its own.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    option(QEL_PCH "Precompile the common standard headers for the program's floors and for the tests" ON)
else()
    set(QEL_PCH OFF)
endif()

set(QEL_PROGRAM_PCH_HEADERS
    <algorithm> <array> <cerrno> <climits> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
    <memory> <new> <optional> <span> <string> <string_view> <utility> <vector>)
set(QEL_TEST_PCH_HEADERS ${QEL_PROGRAM_PCH_HEADERS} <filesystem> <fstream> <map> <sstream> <gtest/gtest.h>)

# ccache caches a compile that reads a precompiled header only when it may ignore the header's
# time stamps and the macros it defines; without that every such compile is a miss.
if(QEL_PCH)
    foreach(lang C CXX)
        if(CMAKE_${lang}_COMPILER_LAUNCHER MATCHES "ccache")
            set(CMAKE_${lang}_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros
                ${CMAKE_${lang}_COMPILER_LAUNCHER})
        endif()
    endforeach()
endif()

# qel_program_pch(<target>): <target>, a floor's library, uses the program's precompiled header,
# which the first floor's library makes.
function(qel_program_pch target)
    if(NOT QEL_PCH)
        return()
    endif()
    if(target STREQUAL "qel_base")
        target_precompile_headers(qel_base PRIVATE ${QEL_PROGRAM_PCH_HEADERS})
    else()
        target_precompile_headers(${target} REUSE_FROM qel_base)
    endif()
endfunction()

# qel_test_pch(<target>): <target>, the test support library or a test binary, uses the tests'
# precompiled header, which the support library makes.
function(qel_test_pch target)
    if(NOT QEL_PCH)
        return()
    endif()
    if(target STREQUAL "qel_test_support")
        target_precompile_headers(qel_test_support PRIVATE ${QEL_TEST_PCH_HEADERS})
    else()
        target_precompile_headers(${target} REUSE_FROM qel_test_support)
    endif()
endfunction()

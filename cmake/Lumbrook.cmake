# Helpers shared by every CMakeLists of the project.

# The definitions every test binary is compiled with.
set(lumbrook_test_definitions
  LUMBROOK_RES_DIR="${LUMBROOK_RES_DIR}"
  LUMBROOK_FIXTURES_DIR="${LUMBROOK_FIXTURES_DIR}"
  LUMBROOK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
  LUMBROOK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  LUMBROOK_BINARY_DIR="${CMAKE_BINARY_DIR}")

# GoogleTest and JSON, which nearly every test source includes, are compiled once into a
# precompiled header. A precompiled header only serves sources compiled with the macros it was
# made with, so the test binaries share one made with the test definitions alone
# (lumbrook_test_pch, tests/CMakeLists.txt), and a binary built with SDL's flags (it links an SDL
# target itself: -D_REENTRANT) makes its own.
set(lumbrook_test_pch_headers <gtest/gtest.h> <nlohmann/json.hpp>)

# ccache caches a source built on a precompiled header only when told that the header's macros
# and time stamps may be trusted: those targets run it with the user's sloppiness plus these two.
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} --get-config sloppiness
    OUTPUT_VARIABLE sloppiness OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "[ ,]+" ";" sloppiness "${sloppiness}")
  list(APPEND sloppiness pch_defines time_macros)
  list(REMOVE_DUPLICATES sloppiness)
  list(REMOVE_ITEM sloppiness "")
  string(REPLACE ";" "," sloppiness "${sloppiness}")
  set(lumbrook_pch_launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${sloppiness} ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

function(lumbrook_pch_target target)
  target_precompile_headers(${target} ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without it clang's header records its inputs' time stamps, which ccache cannot vouch for.
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
  if(lumbrook_pch_launcher)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${lumbrook_pch_launcher}")
  endif()
endfunction()

# One GoogleTest binary for a test folder; its tests are listed by ctest as PREFIX.Suite.Case.
function(lumbrook_test name)
  cmake_parse_arguments(T "" "PREFIX;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main nlohmann_json::nlohmann_json)
  target_compile_definitions(${name} PRIVATE ${lumbrook_test_definitions})
  if(T_LIBS MATCHES "(^|;)(SDL2::|PkgConfig::SDL2)")
    lumbrook_pch_target(${name} PRIVATE ${lumbrook_test_pch_headers})
  else()
    lumbrook_pch_target(${name} REUSE_FROM lumbrook_test_pch)
  endif()
  # Case names, not printed parameter values, so ctest names stay short and the same every build.
  gtest_discover_tests(${name} TEST_PREFIX "${T_PREFIX}." DISCOVERY_TIMEOUT 120 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# A fuzz target: always built as an ordinary test that replays the committed corpus;
# with LUMBROOK_FUZZ under clang also as a libFuzzer binary NAME_fuzzer.
function(lumbrook_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name}_corpus ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/FuzzCorpusMain.cpp)
  target_link_libraries(${name}_corpus PRIVATE ${F_LIBS})
  add_test(NAME fuzz.${name} COMMAND ${name}_corpus ${F_CORPUS})
  set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300)
  if(LUMBROOK_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name}_fuzzer ${F_SOURCES})
    target_compile_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
  endif()
endfunction()

# One Google Benchmark binary.
function(lumbrook_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_compile_definitions(${name} PRIVATE
    LUMBROOK_RES_DIR="${LUMBROOK_RES_DIR}"
    LUMBROOK_FIXTURES_DIR="${LUMBROOK_FIXTURES_DIR}")
endfunction()

# Helpers shared by every CMakeLists of the project.

# The definitions every test binary is compiled with.
set(lumbrook_test_definitions
  LUMBROOK_RES_DIR="${LUMBROOK_RES_DIR}"
  LUMBROOK_FIXTURES_DIR="${LUMBROOK_FIXTURES_DIR}"
  LUMBROOK_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
  LUMBROOK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
  LUMBROOK_BINARY_DIR="${CMAKE_BINARY_DIR}")

# One GoogleTest binary for a test folder; its tests are listed by ctest as PREFIX.Suite.Case.
function(lumbrook_test name)
  cmake_parse_arguments(T "" "PREFIX;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main nlohmann_json::nlohmann_json)
  target_compile_definitions(${name} PRIVATE ${lumbrook_test_definitions})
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

# The tree's programs besides the engine: tests, benchmarks and fuzz targets, each an
# executable of one area. Keywords: SOURCES, LIBS, INCLUDES (private include folders,
# for programs that look at a library's internals), LABELS (tests only).

# quarn_program(NAME ...): an executable of our code, with our warnings and the tree's
# locations as QUARN_SOURCE_DIR and QUARN_BINARY_DIR.
function(quarn_program name)
  cmake_parse_arguments(P "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${P_SOURCES})
  target_compile_options(${name} PRIVATE ${QUARN_WARNINGS})
  target_include_directories(${name} PRIVATE ${P_INCLUDES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_definitions(${name} PRIVATE
    QUARN_SOURCE_DIR="${CMAKE_SOURCE_DIR}" QUARN_BINARY_DIR="${CMAKE_BINARY_DIR}")
endfunction()

# quarn_test(NAME ...): a GoogleTest program; CTest runs each of its cases in a process
# of its own.
function(quarn_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;INCLUDES;LABELS" ${ARGN})
  quarn_program(${name} SOURCES ${T_SOURCES} INCLUDES ${T_INCLUDES}
    LIBS ${T_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS "${T_LABELS}")
endfunction()

# quarn_bench(NAME ...): a Google Benchmark program.
function(quarn_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  quarn_program(${name} SOURCES ${B_SOURCES} INCLUDES ${B_INCLUDES}
    LIBS ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quarn_fuzz(NAME ...): a libFuzzer target, listed in fuzz-targets.txt for the test command.
function(quarn_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  quarn_program(${name} SOURCES ${F_SOURCES} INCLUDES ${F_INCLUDES} LIBS ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY QUARN_FUZZ_TARGETS ${name})
endfunction()

# quarn_add_areas(AREA...): one folder a named area; a missing one fails the configure.
function(quarn_add_areas)
  foreach(area IN LISTS ARGN)
    add_subdirectory(${area})
  endforeach()
endfunction()

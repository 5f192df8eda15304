# The tree's programs besides the engine: tests, benchmarks and fuzz targets, each an
# executable of one area. Keywords: SOURCES, LIBS, INCLUDES (private include folders,
# for programs that look at a library's internals), LABELS and TSAN... (tests only).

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
# of its own. For the ThreadSanitizer build (QUARN_TSAN) a program that starts threads
# says how that build runs it, under the label tsan (there in place of LABELS): TSAN
# WHOLE runs it once more in one process, as the test NAME_whole; TSAN CASES labels its
# cases, or with TSAN_FILTER those that GoogleTest filter names. TSAN_OPTIONS are added
# to TSAN_OPTIONS for the whole run.
function(quarn_test name)
  cmake_parse_arguments(T "" "TSAN;TSAN_FILTER" "SOURCES;LIBS;INCLUDES;LABELS;TSAN_OPTIONS" ${ARGN})
  quarn_program(${name} SOURCES ${T_SOURCES} INCLUDES ${T_INCLUDES}
    LIBS ${T_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT QUARN_TSAN OR NOT T_TSAN)
    quarn_discover_tests(${name} "" "${T_LABELS}")
  elseif(T_TSAN STREQUAL "WHOLE")
    quarn_discover_tests(${name} "" "${T_LABELS}")
    add_test(NAME ${name}_whole COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    # Every case one after another: longer than one case may take.
    set_tests_properties(${name}_whole PROPERTIES LABELS tsan TIMEOUT 3600)
    if(T_TSAN_OPTIONS)
      list(JOIN T_TSAN_OPTIONS " " options)
      set_tests_properties(${name}_whole PROPERTIES
        ENVIRONMENT_MODIFICATION "TSAN_OPTIONS=string_append: ${options}")
    endif()
  elseif(T_TSAN STREQUAL "CASES" AND NOT T_TSAN_OPTIONS)
    if(T_TSAN_FILTER)
      quarn_discover_tests(${name} "-${T_TSAN_FILTER}" "${T_LABELS}")
    endif()
    quarn_discover_tests(${name} "${T_TSAN_FILTER}" tsan)
  else()
    message(FATAL_ERROR "quarn_test(${name}): TSAN is WHOLE (with or without TSAN_OPTIONS) or CASES")
  endif()
  if(QUARN_TSAN AND T_TSAN)
    add_dependencies(tsan_tests ${name})
  endif()
endfunction()

# quarn_discover_tests(NAME FILTER LABEL): the program's cases (those the GoogleTest filter
# names, when there is one) as tests with this label (one: a list would be taken apart).
function(quarn_discover_tests name filter label)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "${filter}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES LABELS "${label}")
endfunction()

# quarn_bench(NAME ...): a Google Benchmark program.
function(quarn_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  quarn_program(${name} SOURCES ${B_SOURCES} INCLUDES ${B_INCLUDES}
    LIBS ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# quarn_fuzz(NAME ...): a libFuzzer target, listed in fuzz-targets.txt for the test command.
# Each input it runs has a budget of processor time (fuzz/cpu_budget.cpp).
function(quarn_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  quarn_program(${name} SOURCES ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/cpu_budget.cpp
    INCLUDES ${F_INCLUDES} LIBS ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer -Wl,--wrap=LLVMFuzzerTestOneInput)
  set_property(GLOBAL APPEND PROPERTY QUARN_FUZZ_TARGETS ${name})
endfunction()

# quarn_add_areas(AREA...): one folder a named area; a missing one fails the configure.
function(quarn_add_areas)
  foreach(area IN LISTS ARGN)
    add_subdirectory(${area})
  endforeach()
endfunction()

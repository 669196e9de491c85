# Helpers shared by every subsystem's CMakeLists.

# Makes each library target in <libraries> a build dependency of <target> and hands its file path
# to the code as the macro QX_LIB_<TARGET> (upper case, '-' as '_'), so the program can dlopen it
# by file name the way the host does.
function(qx_pass_library_paths target)
  foreach(lib IN LISTS ARGN)
    string(TOUPPER "${lib}" macro)
    string(REPLACE "-" "_" macro "${macro}")
    target_compile_definitions(${target} PRIVATE "QX_LIB_${macro}=\"$<TARGET_FILE:${lib}>\"")
    add_dependencies(${target} ${lib})
  endforeach()
endfunction()

# qx_add_test(<name> SOURCES <files...> [LIBRARIES <targets...>] [LOADS <library targets...>]
#             [PROPERTIES <ctest properties...>])
# A GoogleTest program whose tests are registered with CTest one by one.
function(qx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LOADS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qx_test_support GTest::gtest_main ${ARG_LIBRARIES})
  qx_pass_library_paths(${name} ${ARG_LOADS})
  # Parameterised cases are named by their suffix, not by a dump of the parameter bytes.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT 600 ${ARG_PROPERTIES})
endfunction()

# qx_add_benchmark(<name> SOURCES <files...> [LIBRARIES <targets...>] [LOADS <library targets...>])
# A Google Benchmark program; built with the project, never run by the test suite.
function(qx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LOADS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qx_test_support benchmark::benchmark ${ARG_LIBRARIES})
  qx_pass_library_paths(${name} ${ARG_LOADS})
endfunction()

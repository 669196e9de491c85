# Helpers shared by every subsystem's CMakeLists.

# qx_add_test(<name> SOURCES <files...> [LIBRARIES <targets...>] [LOADS <library targets...>])
# A GoogleTest program registered with CTest. Every library named in LOADS is built first and its
# file path reaches the test as the macro QX_LIB_<TARGET> (upper case, '-' as '_'), so the test can
# dlopen it by file name the way the host does.
function(qx_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LOADS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qx_test_support GTest::gtest_main ${ARG_LIBRARIES})
  foreach(lib IN LISTS ARG_LOADS)
    string(TOUPPER "${lib}" macro)
    string(REPLACE "-" "_" macro "${macro}")
    target_compile_definitions(${name} PRIVATE "QX_LIB_${macro}=\"$<TARGET_FILE:${lib}>\"")
    add_dependencies(${name} ${lib})
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT 600 ${ARG_PROPERTIES})
endfunction()

# qx_add_benchmark(<name> SOURCES <files...> [LIBRARIES <targets...>] [LOADS <library targets...>])
function(qx_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LOADS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE qx_test_support benchmark::benchmark ${ARG_LIBRARIES})
  foreach(lib IN LISTS ARG_LOADS)
    string(TOUPPER "${lib}" macro)
    string(REPLACE "-" "_" macro "${macro}")
    target_compile_definitions(${name} PRIVATE "QX_LIB_${macro}=\"$<TARGET_FILE:${lib}>\"")
    add_dependencies(${name} ${lib})
  endforeach()
endfunction()

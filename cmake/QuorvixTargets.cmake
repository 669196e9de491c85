# Helpers shared by every subsystem's CMakeLists.

# qx_limit_exports(<target> <version script>)
# Only the names the version script lists reach the target's dynamic symbol table; template code
# of the standard library and the dependencies instantiated inside stays local. A program gets a
# dynamic symbol table of its own for them. The target relinks when the script changes.
function(qx_limit_exports target script)
  get_filename_component(script "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${script}")
endfunction()

# qx_install_deliverable(<target>...)
# Installs each target straight into the install prefix, the host's flat plug-in folder. RUNPATH
# $ORIGIN lets every file find its bundled neighbours wherever the folder is copied; system
# libraries still come from the distribution. The build tree gets the same RUNPATH: a build RUNPATH
# that install rewrites would be padded with empty entries, which the loader reads as the current
# folder.
function(qx_install_deliverable)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
    install(TARGETS ${target} LIBRARY DESTINATION . RUNTIME DESTINATION .)
  endforeach()
endfunction()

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

# qx_use_image_classifier_models(<target>)
# Makes the image classifier's test models a build dependency of <target> and hands their folder to
# the code as the macro QX_IMAGE_CLASSIFIER_MODELS. They are written once per build, for the tests
# and the benchmarks alike, by tests/image_classifier/make_models.py; the folder is the
# QX_MODELS_DIR property of the image_classifier_models target.
function(qx_use_image_classifier_models target)
  if(NOT TARGET image_classifier_models)
    qx_find_onnx_python()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/models)
    set(script ${PROJECT_SOURCE_DIR}/tests/image_classifier/make_models.py)
    set(files)
    foreach(model IN ITEMS scores wrong_output_name short_scores integer_scores long_scores)
      list(APPEND files ${dir}/${model}.onnx)
    endforeach()
    add_custom_command(OUTPUT ${files}
      COMMAND Python3::Interpreter ${script} ${dir}
      DEPENDS ${script}
      COMMENT "Writing the image classifier's test models")
    add_custom_target(image_classifier_models DEPENDS ${files})
    set_target_properties(image_classifier_models PROPERTIES QX_MODELS_DIR ${dir})
  endif()
  add_dependencies(${target} image_classifier_models)
  target_compile_definitions(${target} PRIVATE
    "QX_IMAGE_CLASSIFIER_MODELS=\"$<TARGET_PROPERTY:image_classifier_models,QX_MODELS_DIR>\"")
endfunction()

# Finds the Python interpreter that has the onnx package. Debian's python3-onnx serves
# /usr/bin/python3, so /usr is searched before PATH (where pyenv or a virtual environment may put
# an interpreter without it); -DPython3_EXECUTABLE=<python> picks another one.
macro(qx_find_onnx_python)
  if(NOT DEFINED Python3_EXECUTABLE AND NOT DEFINED Python3_ROOT_DIR)
    set(Python3_ROOT_DIR /usr)
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  execute_process(COMMAND ${Python3_EXECUTABLE} -c "import onnx"
                  RESULT_VARIABLE qx_onnx_missing OUTPUT_QUIET ERROR_QUIET)
  if(qx_onnx_missing)
    message(FATAL_ERROR "${Python3_EXECUTABLE} cannot import onnx, which writes the image classifier's "
                        "test models: run scripts/setup (python3-onnx for /usr/bin/python3) or pass "
                        "-DPython3_EXECUTABLE=<a python with onnx>.")
  endif()
endmacro()

# The GL validation layer (tools/faults/gl_validation.h): its probes, with the
# plug-in's framework linked in (GLEW in this process), and the matrix of looks
# played against the real plug-in through the headless host.
if(TARGET gl_validation)
  add_executable(validation_probe_tests ${CMAKE_CURRENT_LIST_DIR}/validation_probe_test.cpp)
  target_include_directories(validation_probe_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../core)
  # The layer first, so the dynamic linker finds its GL symbols before any other.
  target_link_libraries(validation_probe_tests PRIVATE gl_validation nacrel_core ffgl_headless GTest::gtest_main)
  target_link_options(validation_probe_tests PRIVATE -Wl,--no-as-needed)
  gtest_discover_tests(validation_probe_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless")

  add_executable(validation_tests ${CMAKE_CURRENT_LIST_DIR}/validation_matrix_test.cpp)
  target_include_directories(validation_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../support)
  target_link_libraries(validation_tests PRIVATE gl_validation ffgl_headless GTest::gtest_main)
  target_link_options(validation_tests PRIVATE -Wl,--no-as-needed)
  target_compile_definitions(validation_tests PRIVATE NACREL_PLUGIN_PATH="$<TARGET_FILE:Nacrel>")
  add_dependencies(validation_tests Nacrel)
  # CI runs the covering set and the tall output, in one process so that the programs the cases
  # share are compiled once; scripts/validate-gl.sh runs the whole matrix. The
  # sanitized suite leaves the matrix out (the look tests run the same frames
  # under the sanitizers) and keeps the probes.
  if(NOT NACREL_SANITIZE)
    add_test(NAME ValidationMatrix.Covering COMMAND validation_tests --gtest_filter=Covering/*:TallOutput/*)
    set_tests_properties(ValidationMatrix.Covering PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless" TIMEOUT 600)
  endif()
endif()

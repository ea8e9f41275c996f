# The table of GL faults (tools/faults): the plug-in through the headless host
# with the fault layer linked in. gtest_discover_tests gives every row its own
# ctest case, so every row runs in a fresh process.
if(TARGET gl_faults)
  add_executable(fault_tests ${CMAKE_CURRENT_LIST_DIR}/fault_table_test.cpp)
  # The layer first, so the dynamic linker finds its GL symbols before any other.
  target_link_libraries(fault_tests PRIVATE gl_faults ffgl_headless GTest::gtest_main)
  target_link_options(fault_tests PRIVATE -Wl,--no-as-needed)
  target_compile_definitions(fault_tests PRIVATE NACREL_PLUGIN_PATH="$<TARGET_FILE:Nacrel>")
  add_dependencies(fault_tests Nacrel)
  gtest_discover_tests(fault_tests DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless" TIMEOUT 600)
endif()

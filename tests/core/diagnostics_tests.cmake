# Tests of the pass timer, the performance log and the platform layer beneath
# them. Included from tests/CMakeLists.txt; paths are relative to this file so the
# snippet also works from a stand-alone project.
get_filename_component(NACREL_DIAG_ROOT ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
add_executable(diagnostics_tests
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_perf_log_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_platform_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics_gl_test.cpp
  ${NACREL_DIAG_ROOT}/tests/support/gl_test_context.cpp)
target_include_directories(diagnostics_tests PRIVATE ${NACREL_DIAG_ROOT})
target_link_libraries(diagnostics_tests PRIVATE nacrel_core GTest::gtest_main)
# PRE_TEST: listing the tests at build time would run the binary during the build.
gtest_discover_tests(diagnostics_tests DISCOVERY_MODE PRE_TEST)

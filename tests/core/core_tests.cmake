# Framework internals in a real GL context: the plug-in's GLEW entry points are
# loaded in-process (host::LoadGlEntryPoints), the headless host supplies the
# context and the host-side textures.
add_executable(core_tests
  ${CMAKE_CURRENT_LIST_DIR}/debris_cull_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debris_draw_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debris_fixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debris_sim_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debris_spawn_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debris_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fields_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frame_math_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/framework_setup_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/look_skips_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/physics_reference_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pipeline_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resources_test.cpp)
target_include_directories(core_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(core_tests PRIVATE nacrel_core ffgl_headless GTest::gtest_main)
gtest_discover_tests(core_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless")
target_compile_definitions(core_tests PRIVATE NACREL_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")

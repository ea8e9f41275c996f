# Host-level tests: they link the headless host only (never GLEW nor the core
# library), so the plug-in must load its own GL entry points.
add_executable(host_tests
  ${CMAKE_CURRENT_LIST_DIR}/registration_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/parameters_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lifecycle_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bad_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/output_shape_test.cpp)
target_include_directories(host_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(host_tests PRIVATE ffgl_headless GTest::gtest_main)
target_compile_definitions(host_tests PRIVATE NACREL_PLUGIN_PATH="$<TARGET_FILE:Nacrel>")
add_dependencies(host_tests Nacrel)
gtest_discover_tests(host_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless")

# The first instantiation of the process: its own executable with one test, so
# that no other test has loaded the entry points before it.
add_executable(first_load_tests ${CMAKE_CURRENT_LIST_DIR}/first_load_test.cpp)
target_include_directories(first_load_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(first_load_tests PRIVATE ffgl_headless GTest::gtest_main)
target_compile_definitions(first_load_tests PRIVATE NACREL_PLUGIN_PATH="$<TARGET_FILE:Nacrel>")
add_dependencies(first_load_tests Nacrel)
gtest_discover_tests(first_load_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless")

# The look: its own executable, because the shaders' clock must follow the host's
# (FX_DEMO_CLOCK) from the first frame of the process.
add_executable(look_tests
  ${CMAKE_CURRENT_LIST_DIR}/look_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/golden_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reference_frames_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debris_look_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/option_items_test.cpp)
target_include_directories(look_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(look_tests PRIVATE ffgl_headless GTest::gtest_main)
target_compile_definitions(look_tests PRIVATE NACREL_PLUGIN_PATH="$<TARGET_FILE:Nacrel>"
  NACREL_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden")
add_dependencies(look_tests Nacrel)
gtest_discover_tests(look_tests DISCOVERY_MODE PRE_TEST
  PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless;FX_DEMO_CLOCK=1" TIMEOUT 900)

# The plug-in's own heap allocations per frame: its own executable, because the
# counter replaces malloc for the whole process. The sanitizers replace malloc
# themselves and the two would fight, so only the plain build has it.
if(NOT NACREL_SANITIZE AND NOT NACREL_FUZZ)
  # A module that allocates in every way, for the counter's own test.
  add_library(alloc_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/alloc_probe.cpp)
  target_compile_options(alloc_probe PRIVATE -Wall -Wextra -fno-builtin)
  find_package(Threads REQUIRED)
  target_link_libraries(alloc_probe PRIVATE Threads::Threads)
  set_target_properties(alloc_probe PROPERTIES CXX_VISIBILITY_PRESET default)
  add_executable(alloc_tests ${CMAKE_CURRENT_LIST_DIR}/allocation_test.cpp)
  target_include_directories(alloc_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(alloc_tests PRIVATE ffgl_headless alloc_count alloc_probe GTest::gtest_main)
  target_compile_definitions(alloc_tests PRIVATE NACREL_PLUGIN_PATH="$<TARGET_FILE:Nacrel>")
  add_dependencies(alloc_tests Nacrel)
  gtest_discover_tests(alloc_tests DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "EGL_PLATFORM=surfaceless")
endif()

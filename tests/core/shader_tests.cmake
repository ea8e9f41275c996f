# The shader side of the framework: assembly as text, compilation of every piece
# under GLSL 410 core, and GPU checks of the library and wrappers on a
# surfaceless EGL context (llvmpipe where there is no GPU).
# Included from tests/CMakeLists.txt.
find_package(GTest REQUIRED)
include(GoogleTest)

add_executable(shader_tests
  ${CMAKE_CURRENT_LIST_DIR}/shader_assembly_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_compile_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_library_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_wrapper_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stabilisation_shader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_probe.cpp
  ${CMAKE_CURRENT_LIST_DIR}/debris_seed_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../support/gl_test_context.cpp)
if(TARGET OpenGL::EGL)
  set(NACREL_SHADER_TESTS_EGL OpenGL::EGL)
else()
  set(NACREL_SHADER_TESTS_EGL EGL)
endif()
target_link_libraries(shader_tests PRIVATE nacrel_core GTest::gtest_main ${NACREL_SHADER_TESTS_EGL})
gtest_discover_tests(shader_tests DISCOVERY_MODE PRE_TEST)

# Every GLSL stage the plug-in can compile, checked by the Khronos reference front
# end (glslangValidator) as GLSL 4.10 core: no error, no warning.
add_executable(glsl_texts ${CMAKE_CURRENT_LIST_DIR}/glsl_texts.cpp)
target_link_libraries(glsl_texts PRIVATE nacrel_core)
find_program(NACREL_GLSLANG_VALIDATOR glslangValidator)
add_test(NAME glslang_reference_front_end
  COMMAND ${CMAKE_COMMAND} -DTEXTS=$<TARGET_FILE:glsl_texts> -DVALIDATOR=${NACREL_GLSLANG_VALIDATOR}
          -DDIR=${CMAKE_CURRENT_BINARY_DIR}/glsl_stages -P ${CMAKE_CURRENT_LIST_DIR}/glslang_check.cmake)

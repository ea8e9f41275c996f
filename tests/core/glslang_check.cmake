# Runs the GLSL text writer (tests/core/glsl_texts.cpp) and checks every stage it
# wrote with the Khronos reference front end, glslangValidator (Debian
# glslang-tools), as GLSL 4.10 core: no error and no warning. Real hosts compile
# with NVIDIA, AMD and Intel compilers; Mesa accepting a text proves little.
#   cmake -DTEXTS=<glsl_texts> -DVALIDATOR=<glslangValidator> -DDIR=<scratch> -P glslang_check.cmake
if(NOT VALIDATOR OR NOT EXISTS "${VALIDATOR}")
  message(FATAL_ERROR "glslangValidator not found: scripts/setup.sh installs glslang-tools")
endif()
file(REMOVE_RECURSE "${DIR}")
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${TEXTS}" "${DIR}" RESULT_VARIABLE written)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the GLSL text writer failed (${written})")
endif()
file(GLOB stages "${DIR}/*.vert" "${DIR}/*.frag")
list(LENGTH stages count)
if(count LESS 20)
  message(FATAL_ERROR "only ${count} GLSL stages written")
endif()
# One run for all stages: each file is compiled on its own (no -l), and its
# messages follow its name in the output.
execute_process(COMMAND "${VALIDATOR}" ${stages}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCH "(WARNING|ERROR)" complaint "${out}${err}")
if(NOT status EQUAL 0 OR complaint)
  message(FATAL_ERROR "glslangValidator (status ${status}) on ${count} stages:\n${out}${err}")
endif()
message(STATUS "${count} GLSL stages pass glslangValidator as GLSL 4.10 core")

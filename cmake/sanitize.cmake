# Sanitizer builds, switched on at configure time. Included from the top level
# before any target is defined, so every target (plug-in, core library, headless
# host, tools, tests) is compiled and linked with the same flags.
#
#   NACREL_SANITIZE=ON  AddressSanitizer (with LeakSanitizer) and
#                       UndefinedBehaviorSanitizer; any finding ends the process
#                       with an error (build-asan/, scripts/test.sh).
#   NACREL_FUZZ=ON      the same with clang's coverage for libFuzzer, and the
#                       nacrel-fuzz target (build-fuzz/, scripts/fuzz.sh).
#   NACREL_SANITIZE=thread  ThreadSanitizer instead, for the tools that run
#                       threads (build-tsan/, scripts/test-tsan.sh).
#
# The plug-in is a module the host dlopens: the sanitizer runtime lives in the
# executable that loads it, so the module may keep the runtime's symbols
# undefined (clang links no runtime into shared objects).
option(NACREL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer (or 'thread': ThreadSanitizer)" OFF)
option(NACREL_FUZZ "Build with clang's fuzzer coverage and add the nacrel-fuzz target (clang only)" OFF)

if(NACREL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "NACREL_FUZZ needs clang (configure with CC=clang CXX=clang++)")
endif()

if(NACREL_SANITIZE STREQUAL "thread")
  if(NACREL_FUZZ)
    message(FATAL_ERROR "NACREL_SANITIZE=thread and NACREL_FUZZ do not go together")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(NACREL_SANITIZED=1)
  set(NACREL_MODULE_ALLOWS_RUNTIME_SYMBOLS ON)
elseif(NACREL_SANITIZE OR NACREL_FUZZ)
  # float-cast-overflow: part of clang's "undefined", not of GCC's; a float too
  # large for the integer it becomes is as undefined with either compiler.
  set(NACREL_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  if(NACREL_FUZZ)
    list(APPEND NACREL_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
  endif()
  add_compile_options(${NACREL_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  if(NOT NACREL_FUZZ)
    # AddressSanitizer's own advice: -O1 keeps reports exact, and compiles the
    # instrumented suite in about a third of -O2's time with full debugging
    # information; line tables (-g1) are all a report's stack needs. The fuzzer
    # keeps -O2 for its throughput.
    foreach(lang C CXX)
      set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    endforeach()
  endif()
  add_compile_definitions(NACREL_SANITIZED=1)
  set(NACREL_MODULE_ALLOWS_RUNTIME_SYMBOLS ON)
endif()

# Lets a sanitized module link while the sanitizer runtime it calls is in the
# host executable (undoes --no-undefined for that module only).
function(nacrel_sanitized_module target)
  if(NACREL_MODULE_ALLOWS_RUNTIME_SYMBOLS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_link_options(${target} PRIVATE -Wl,-z,undefs)
  endif()
endfunction()

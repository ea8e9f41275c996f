# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 toolchain
# (g++-mingw-w64-x86-64).
#
# The "-posix" compilers are named explicitly rather than the plain names, which
# follow whichever thread model update-alternatives selected: with GCC 12 only the
# POSIX model (winpthread) provides std::mutex, which the compile service uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NACREL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NACREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NACREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${NACREL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW sysroot (and from paths given
# explicitly, such as the GLEW built from source); programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${NACREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything the binaries would otherwise need beside Windows itself -- libgcc,
# libstdc++ and winpthread -- is linked in, so that a host loads Nacrel.dll (and
# the test runner starts) with no MinGW DLLs next to them. Only system DLLs
# (kernel32, msvcrt, opengl32, ...) stay imports.
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Cross-building xtalplan-cli.exe for 64-bit Windows with Debian's mingw-w64 (the POSIX
# threads flavour, g++-mingw-w64-x86-64-posix), whose long double is the x87 extended format.
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake -DXTAL_CORE_ONLY=ON
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(XTAL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${XTAL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${XTAL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${XTAL_MINGW_TRIPLE}-windres)

# Headers and libraries of the target only: the host's /usr/include and /usr/lib hold Linux
# builds. What the Windows build takes from the host (header-only libraries) it names itself.
set(CMAKE_FIND_ROOT_PATH /usr/${XTAL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe that needs no DLL beside it: the C++ runtime, libgcc and winpthreads linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests of the built program run it under Wine (Debian's wine64 puts it outside PATH).
find_program(XTAL_WINE64 wine64 PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(XTAL_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${XTAL_WINE64})
endif()

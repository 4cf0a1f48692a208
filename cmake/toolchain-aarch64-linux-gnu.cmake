# Cross build for arm64 (aarch64) Linux with Debian's g++-aarch64-linux-gnu, the arm64
# libraries installed through multiarch (dpkg --add-architecture arm64), and the test programs
# run under qemu-user, so that ctest and GoogleTest's discovery work on an x86-64 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The programs run with Debian's arm64 C library and loader (libc6:arm64, which the arm64
# libraries below bring along), as on an arm64 Debian. Not with -L /usr/aarch64-linux-gnu:
# that takes the cross package's loader, of another glibc build than the multiarch libc.so.6
# the libraries pull in, and a child made by fork() then hangs.
find_program(XTAL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${XTAL_QEMU_AARCH64})

# Multiarch keeps the arm64 libraries beside the host's, not in a separate root: the usual
# prefixes are searched, and CMAKE_LIBRARY_ARCHITECTURE picks lib/aarch64-linux-gnu in them.
# pkg-config sees only the arm64 .pc files, the architecture-free ones and LEMON's below.
set(ENV{PKG_CONFIG_PATH} "")

# Debian's liblemon-dev is built for one architecture at a time (the amd64 and arm64 packages
# replace each other), and the order sheet needs LEMON's class templates only: the arm64 build
# takes the host's headers without the library, through a pkg-config file of its own.
# (Not in try_compile's scratch projects, which read this file too and are deleted after.)
get_property(xtal_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT xtal_in_try_compile)
  set(xtal_lemon_pc_dir ${CMAKE_BINARY_DIR}/aarch64-pkgconfig)
  if(NOT EXISTS ${xtal_lemon_pc_dir}/lemon.pc AND EXISTS /usr/include/lemon/network_simplex.h)
    file(WRITE ${xtal_lemon_pc_dir}/lemon.pc
      "Name: lemon\nDescription: LEMON graph templates, without the library\nVersion: 1.3.1\n"
      "Cflags: -DLEMON_ONLY_TEMPLATES\nLibs:\n")
  endif()
  set(ENV{PKG_CONFIG_LIBDIR}
      /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig:${xtal_lemon_pc_dir})
endif()

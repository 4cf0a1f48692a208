# Cross build for arm64 (aarch64) Linux with Debian's g++-aarch64-linux-gnu, the arm64
# libraries installed through multiarch (dpkg --add-architecture arm64), and the test programs
# run under qemu-user, so that ctest and GoogleTest's discovery work on an x86-64 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The cross C library lives in /usr/aarch64-linux-gnu; qemu finds the dynamic loader there.
find_program(XTAL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${XTAL_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)

# Multiarch keeps the arm64 libraries beside the host's, not in a separate root: the usual
# prefixes are searched, and CMAKE_LIBRARY_ARCHITECTURE picks lib/aarch64-linux-gnu in them.

# pkg-config sees only the arm64 .pc files (and the architecture-free ones).
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

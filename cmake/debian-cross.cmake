# Cross-building for another Linux processor with Debian's cross compilers, the program and
# its tests run through qemu-user. The toolchain file of each target sets QLX_CROSS_TRIPLE
# (the compilers' prefix, and their folder under /usr), CMAKE_SYSTEM_PROCESSOR, QLX_QEMU
# (the emulator of that processor) and QLX_DEBIAN_ARCHITECTURE (the architecture of its
# Debian package), then includes this file.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QLX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QLX_CROSS_TRIPLE}-g++)
set(QLX_CROSS_ROOT /usr/${QLX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${QLX_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The cross C library stands where the target's dynamic loader and libraries are looked
# for, so no binfmt registration is needed: ctest and the tests start every program of the
# target through the emulator.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QLX_QEMU} -L ${QLX_CROSS_ROOT})

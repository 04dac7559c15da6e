# The 32-bit Arm Linux of a Raspberry Pi (Debian armhf), cross-built and run under qemu-user.
set(QLX_CROSS_TRIPLE arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(QLX_QEMU qemu-arm)
set(QLX_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

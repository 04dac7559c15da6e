# The 64-bit Arm Linux of a Raspberry Pi (Debian arm64), cross-built and run under qemu-user.
set(QLX_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QLX_QEMU qemu-aarch64)
set(QLX_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

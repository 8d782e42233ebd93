# Debian's arm64: 64-bit Arm, run under qemu-user.
set(CARD_GAME_CROSS_TRIPLE aarch64-linux-gnu)
set(CARD_GAME_CROSS_QEMU aarch64)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# Debian's armhf: 32-bit Arm with hardware floating point, run under qemu-user.
set(CARD_GAME_CROSS_TRIPLE arm-linux-gnueabihf)
set(CARD_GAME_CROSS_QEMU arm)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

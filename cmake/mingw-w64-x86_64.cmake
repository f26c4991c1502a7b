# Cross-compiling for 64-bit Windows with Debian's mingw-w64. The -posix
# compilers have the thread model that std::mutex (and GoogleTest) need.
# Programs link the compiler's runtime DLLs, as the Qt libraries they load
# do, so that a process has one C++ runtime; the programs ship beside those
# DLLs, and tests find them through WINEPATH. CMake runs the programs (tests,
# test discovery) through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ABONIX_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ABONIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ABONIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ABONIX_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ABONIX_MINGW} ${ABONIX_WINDOWS_PREFIX} ${ABONIX_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(ABONIX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ABONIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ABONIX_WINE})
endif()

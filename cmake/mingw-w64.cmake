# Cross build of the Windows program (Marivo.scr) on Debian with MinGW-w64.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DMARIVO_WINDOWS_QT=/path/to/qt5-mingw64 -DCMAKE_BUILD_TYPE=Release
# The Qt for Windows is built with the posix thread model, so the program must be too: its C++
# runtime (libstdc++-6.dll, libwinpthread-1.dll) is shared with Qt's DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

# Programs built here run under Wine on the build machine.
find_program(MARIVO_WINE NAMES wine)
if(MARIVO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${MARIVO_WINE})
endif()

# Headers and libraries come from Qt for Windows and the MinGW sysroot (glu32, opengl32);
# build tools (moc, rcc, objdump) from the build machine.
set(MARIVO_WINDOWS_QT "" CACHE PATH "Qt 5 for MinGW-w64 (the folder holding bin/, lib/cmake/)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARIVO_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${MARIVO_WINDOWS_QT})
set(CMAKE_PREFIX_PATH ${MARIVO_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

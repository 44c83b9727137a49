# Cross build of the Windows program (Marivo.scr) on Debian with MinGW-w64.
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DMARIVO_WINDOWS_QT=/path/to/qt5-mingw64 -DCMAKE_BUILD_TYPE=Release
# The compilers and the Windows programs' flags come from cmake/mingw-w64-flags.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-flags.cmake)
set(CMAKE_C_COMPILER ${MARIVO_MINGW_CC})
set(CMAKE_CXX_COMPILER ${MARIVO_MINGW_CXX})
set(CMAKE_RC_COMPILER ${MARIVO_MINGW_WINDRES})

# Programs built here run under Wine on the build machine.
find_program(MARIVO_WINE NAMES wine)
if(MARIVO_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${MARIVO_WINE})
endif()

# Headers and libraries come from Qt for Windows and the MinGW sysroot (glu32, opengl32);
# build tools (moc, rcc, objdump) from the build machine.
set(MARIVO_WINDOWS_QT "" CACHE PATH "Qt 5 for MinGW-w64 (the folder holding bin/, lib/cmake/)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MARIVO_WINDOWS_QT)
set(CMAKE_FIND_ROOT_PATH /usr/${MARIVO_MINGW} ${MARIVO_WINDOWS_QT})
set(CMAKE_PREFIX_PATH ${MARIVO_WINDOWS_QT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

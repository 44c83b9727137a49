# The MinGW-w64 tools and the flags of each kind of Windows program, in one place. The cross
# build reads this file through its toolchain (cmake/mingw-w64.cmake) and gives each Windows
# target its kind's flags with marivo_windows_program(); the scripts that call MinGW themselves
# (tools/check-windows-sources, tests/windows/run-under-wine) print them:
#   cmake -DPRINT=<NAME> -P cmake/mingw-w64-flags.cmake    prints MARIVO_MINGW_<NAME> on one line
set(MARIVO_MINGW x86_64-w64-mingw32)
# The posix thread model: the Qt for Windows is built with it, and the program shares its C++
# runtime (libstdc++-6.dll, libwinpthread-1.dll) with Qt's DLLs.
set(MARIVO_MINGW_CC ${MARIVO_MINGW}-gcc-posix)
set(MARIVO_MINGW_CXX ${MARIVO_MINGW}-g++-posix)
set(MARIVO_MINGW_WINDRES ${MARIVO_MINGW}-windres)
set(MARIVO_MINGW_OBJDUMP ${MARIVO_MINGW}-objdump)
set(MARIVO_MINGW_STRIP ${MARIVO_MINGW}-strip)

# The kinds of program, each one list for both compiling and linking.
# GUI: the GUI subsystem, no console window (the screensaver).
set(MARIVO_MINGW_GUI -mwindows)
# STANDALONE: the compiler's runtime linked in, so that it runs from any folder and loads only
# Windows' own DLLs (the Win32 programs of the Wine tests).
set(MARIVO_MINGW_STANDALONE -static)
# LAUNCHER: the installer's launcher, a standalone GUI program with a Unicode entry point
# (wWinMain), shipped stripped.
set(MARIVO_MINGW_LAUNCHER -municode ${MARIVO_MINGW_GUI} ${MARIVO_MINGW_STANDALONE} -s)

# Gives a Windows target the flags of its kind (GUI, STANDALONE or LAUNCHER).
function(marivo_windows_program target kind)
    if(NOT DEFINED MARIVO_MINGW_${kind})
        message(FATAL_ERROR "marivo_windows_program: no kind of program named ${kind}")
    endif()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:${MARIVO_MINGW_${kind}}>)
    target_link_options(${target} PRIVATE ${MARIVO_MINGW_${kind}})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND PRINT)
    if(NOT DEFINED MARIVO_MINGW_${PRINT})
        message(FATAL_ERROR "mingw-w64-flags: nothing named MARIVO_MINGW_${PRINT}")
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${MARIVO_MINGW_${PRINT}})
endif()

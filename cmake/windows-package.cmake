# windows-package: Marivo-<version>-windows-x64.zip, the screensaver with everything it loads,
# ready to unpack anywhere on a Windows machine (cmake/make-windows-package.cmake does the work).
find_program(MARIVO_OBJDUMP NAMES x86_64-w64-mingw32-objdump
             REQUIRED)
find_program(MARIVO_STRIP NAMES x86_64-w64-mingw32-strip REQUIRED)
get_filename_component(_qt_root "${Qt5_DIR}/../../.." ABSOLUTE)
# The compiler's own runtime DLLs (libstdc++, libgcc, winpthread) when Qt does not carry them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_runtime_dir "${_libstdcxx}" DIRECTORY)

add_custom_target(windows-package
    COMMAND ${CMAKE_COMMAND}
            -DSCR=$<TARGET_FILE:Marivo>
            -DQT_ROOT=${_qt_root}
            -DRUNTIME_DIRS=${_runtime_dir}|/usr/x86_64-w64-mingw32/lib
            -DOBJDUMP=${MARIVO_OBJDUMP}
            -DSTRIP=${MARIVO_STRIP}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSTAGE=${PROJECT_BINARY_DIR}/package/Marivo
            -DZIP=${PROJECT_BINARY_DIR}/${MARIVO_WINDOWS_ZIP}
            -P ${PROJECT_SOURCE_DIR}/cmake/make-windows-package.cmake
    DEPENDS Marivo
    COMMENT "Packing ${MARIVO_WINDOWS_ZIP}"
    VERBATIM)

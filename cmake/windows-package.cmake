# windows-package: Marivo-<version>-windows-x64.zip, the screensaver with everything it loads,
# ready to unpack anywhere on a Windows machine (cmake/make-windows-package.cmake does the work).
find_program(MARIVO_OBJDUMP NAMES ${MARIVO_MINGW_OBJDUMP} REQUIRED)
find_program(MARIVO_STRIP NAMES ${MARIVO_MINGW_STRIP} REQUIRED)
get_filename_component(_qt_root "${Qt5_DIR}/../../.." ABSOLUTE)
# The compiler's own runtime DLLs (libstdc++, libgcc, winpthread) when Qt does not carry them.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_runtime_dir "${_libstdcxx}" DIRECTORY)

# Made again only when the program or what the package adds changes: the installer packs the
# same staged files (stripping stamps a new time into each binary).
set(_zip ${PROJECT_BINARY_DIR}/${MARIVO_WINDOWS_ZIP})
add_custom_command(OUTPUT ${_zip}
    COMMAND ${CMAKE_COMMAND}
            -DSCR=$<TARGET_FILE:Marivo>
            -DQT_ROOT=${_qt_root}
            -DRUNTIME_DIRS=${_runtime_dir}|/usr/x86_64-w64-mingw32/lib
            -DOBJDUMP=${MARIVO_OBJDUMP}
            -DSTRIP=${MARIVO_STRIP}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DSTAGE=${PROJECT_BINARY_DIR}/package/Marivo
            -DZIP=${_zip}
            -P ${PROJECT_SOURCE_DIR}/cmake/make-windows-package.cmake
    DEPENDS Marivo ${PROJECT_SOURCE_DIR}/cmake/make-windows-package.cmake
            ${PROJECT_SOURCE_DIR}/dist/windows/README.txt
            ${PROJECT_SOURCE_DIR}/dist/windows/licenses.txt ${PROJECT_SOURCE_DIR}/LICENSE
    COMMENT "Packing ${MARIVO_WINDOWS_ZIP}"
    VERBATIM)
add_custom_target(windows-package DEPENDS ${_zip})

# The launcher the installer puts into the system folder: plain Win32, only system DLLs, with
# the program's version block and icon (launcher/LaunchRules.h). Of the platform it needs only
# the installed copy's folder.
add_executable(MarivoLauncher launcher/launcher_win.cpp resources/Marivo.rc)
target_link_libraries(MarivoLauncher PRIVATE marivo_launchrules marivo_platform_files)
marivo_windows_program(MarivoLauncher LAUNCHER)
set_target_properties(MarivoLauncher PROPERTIES OUTPUT_NAME Marivo SUFFIX ".scr"
                      RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/launcher)

# windows-msi: Marivo-<version>-x64.msi, per machine, from the staged package and the launcher.
# The version (major.minor.build) is given when configuring: -DMARIVO_MSI_VERSION=1.2.3.
set(MARIVO_MSI_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}"
    CACHE STRING "ProductVersion of the Windows installer (major.minor.build)")
add_custom_target(windows-msi
    COMMAND ${CMAKE_COMMAND}
            -DVERSION=${MARIVO_MSI_VERSION}
            -DSTAGE=${PROJECT_BINARY_DIR}/package/Marivo
            -DLAUNCHER=$<TARGET_FILE:MarivoLauncher>
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DWORK=${PROJECT_BINARY_DIR}/msi
            -DMSI=${PROJECT_BINARY_DIR}/Marivo-${MARIVO_MSI_VERSION}-x64.msi
            -P ${PROJECT_SOURCE_DIR}/cmake/make-windows-msi.cmake
    DEPENDS ${_zip} MarivoLauncher
    COMMENT "Building Marivo-${MARIVO_MSI_VERSION}-x64.msi"
    VERBATIM)

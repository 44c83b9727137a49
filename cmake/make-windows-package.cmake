# Stages Marivo.scr with the Qt plugins it needs, every DLL that it and those plugins import
# (found through their PE import tables, recursively), a README and the licences, then zips it.
#   cmake -DSCR=… -DQT_ROOT=… -DRUNTIME_DIRS=a|b -DOBJDUMP=… [-DSTRIP=…] -DSOURCE_DIR=… -DSTAGE=… -DZIP=…
#         -P make-windows-package.cmake
cmake_minimum_required(VERSION 3.16)

# The plugins, by folder: the window system, JPEG for the sea photograph, the native look, the
# media back-end that plays the MP3 and the audio output it uses.
set(PLUGINS
    platforms/qwindows.dll
    imageformats/qjpeg.dll
    styles/qwindowsvistastyle.dll
    mediaservice/dsengine.dll
    audio/qtaudio_windows.dll)

string(REPLACE "|" ";" RUNTIME_DIRS "${RUNTIME_DIRS}")
set(DLL_DIRS "${QT_ROOT}/bin" ${RUNTIME_DIRS})

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
file(COPY "${SCR}" DESTINATION "${STAGE}")

set(queue "${SCR}")
foreach(plugin IN LISTS PLUGINS)
    if(NOT EXISTS "${QT_ROOT}/plugins/${plugin}")
        message(FATAL_ERROR "Qt plugin ${plugin} not found under ${QT_ROOT}/plugins")
    endif()
    get_filename_component(folder "${plugin}" DIRECTORY)
    file(COPY "${QT_ROOT}/plugins/${plugin}" DESTINATION "${STAGE}/${folder}")
    list(APPEND queue "${QT_ROOT}/plugins/${plugin}")
endforeach()

# A DLL found in none of DLL_DIRS belongs to Windows itself (KERNEL32, USER32, opengl32, …).
# Qt's and the compiler's DLLs must be found: their absence would only show on a user's machine.
set(shipped)
set(system)
while(queue)
    list(POP_FRONT queue binary)
    execute_process(COMMAND "${OBJDUMP}" -p "${binary}" OUTPUT_VARIABLE dump
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${OBJDUMP} cannot read ${binary}")
    endif()
    string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
    foreach(line IN LISTS imports)
        string(REGEX REPLACE "^DLL Name: " "" dll "${line}")
        string(STRIP "${dll}" dll)
        string(TOLOWER "${dll}" key)
        if(key IN_LIST shipped OR key IN_LIST system)
            continue()
        endif()
        set(found "")
        foreach(dir IN LISTS DLL_DIRS)
            if(EXISTS "${dir}/${dll}")
                set(found "${dir}/${dll}")
                break()
            endif()
        endforeach()
        if(found)
            list(APPEND shipped "${key}")
            file(COPY "${found}" DESTINATION "${STAGE}")
            list(APPEND queue "${found}")
        elseif(key MATCHES "^(qt5|lib)")
            message(FATAL_ERROR "${binary} imports ${dll}, found in none of: ${DLL_DIRS}")
        else()
            list(APPEND system "${key}")
        endif()
    endforeach()
endwhile()
list(SORT shipped)
list(SORT system)
string(REPLACE ";" " " shipped_text "${shipped}")
string(REPLACE ";" " " system_text "${system}")
message(STATUS "DLLs shipped: ${shipped_text}")
# The compiler's runtime DLLs arrive with their debugging symbols (libstdc++ is 23 MB so).
if(STRIP)
    file(GLOB_RECURSE binaries "${STAGE}/*.dll" "${STAGE}/*.scr")
    execute_process(COMMAND "${STRIP}" --strip-unneeded ${binaries} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${STRIP} failed")
    endif()
endif()
message(STATUS "DLLs of Windows: ${system_text}")

# Text files for Windows users get Windows line ends.
function(copy_text from to)
    if(NOT EXISTS "${from}")
        message(FATAL_ERROR "${from} not found (needed for ${to})")
    endif()
    file(READ "${from}" text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE "${STAGE}/${to}" "${text}")
endfunction()

copy_text("${SOURCE_DIR}/dist/windows/README.txt" README.txt)
copy_text("${SOURCE_DIR}/LICENSE" licenses/Marivo.txt)
copy_text("${SOURCE_DIR}/dist/windows/licenses.txt" licenses/README.txt)
copy_text(/usr/share/common-licenses/LGPL-3 licenses/Qt-LGPL-3.txt)
copy_text(/usr/share/common-licenses/GPL-3 licenses/GPL-3.txt)
copy_text(/usr/share/doc/libqt5core5a/copyright licenses/Qt-qtbase-copyright.txt)
copy_text(/usr/share/doc/libqt5multimedia5/copyright licenses/Qt-qtmultimedia-copyright.txt)
copy_text(/usr/share/doc/gcc-mingw-w64-base/copyright licenses/MinGW-gcc-runtime-copyright.txt)
copy_text(/usr/share/doc/mingw-w64-common/copyright licenses/MinGW-w64-copyright.txt)

# One folder, Marivo, at the top of the zip.
get_filename_component(parent "${STAGE}" DIRECTORY)
get_filename_component(top "${STAGE}" NAME)
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip "${top}"
                WORKING_DIRECTORY "${parent}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot write ${ZIP}")
endif()
message(STATUS "Wrote ${ZIP}")

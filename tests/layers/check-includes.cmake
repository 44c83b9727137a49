cmake_minimum_required(VERSION 3.16)
# What an include folder cannot hide, checked in the text of each source of a layer:
#   cmake -DSOURCE_DIR=... -DSOURCES=<list> -DSTD_DIRS=<list> -DQT_DIRS=<list> [-DQT_ROOT=<dir>]
#         -P check-includes.cmake
# Quoted includes are also looked up beside the including file ("QtSea.h" written in render/,
# "../app/Invocation.h"): each must name one of the layer's own headers (the .h files of
# SOURCES) by its path from the source root.
# Angle includes are looked up in Qt's include root, which Qt Gui puts on the path and which
# holds every module's headers: each must name a header of the C or C++ standard library (a file
# at the top of one of STD_DIRS, the compiler's C++ header folders), GL/gl.h, GL/glu.h, or a header
# of the Qt modules the layer is built on (QT_DIRS, their header folders), as <QFoo> or
# <QtModule/QFoo>. With QT_ROOT (Qt's include root; the platform, which works on the system's own
# libraries) any other header passes as well, unless it is one of Qt's other modules or a file of
# the source tree.
if(NOT STD_DIRS OR NOT QT_DIRS)
    message(FATAL_ERROR "check-includes: STD_DIRS and QT_DIRS name the allowed header folders")
endif()

function(allowed_angle_include name result)
    set(${result} ON PARENT_SCOPE)
    if(name STREQUAL "GL/gl.h" OR name STREQUAL "GL/glu.h")
        return()
    endif()
    foreach(dir IN LISTS QT_DIRS)
        get_filename_component(module ${dir} NAME)
        if(name MATCHES "^(${module}/)?([^/]+)$")
            set(header ${dir}/${CMAKE_MATCH_2})
            if(EXISTS ${header} AND NOT IS_DIRECTORY ${header})
                return()
            endif()
        endif()
    endforeach()
    # A C header counts by its C++ form: <string.h> as <cstring>.
    string(REGEX REPLACE "^([^/]+)\\.h$" "c\\1" cxx_form ${name})
    foreach(dir IN LISTS STD_DIRS)
        foreach(header ${name} ${cxx_form})
            if(NOT header MATCHES "/" AND EXISTS ${dir}/${header} AND NOT IS_DIRECTORY ${dir}/${header})
                return()
            endif()
        endforeach()
    endforeach()
    if(QT_ROOT AND NOT EXISTS ${SOURCE_DIR}/${name})
        file(GLOB qt_headers ${QT_ROOT}/${name} ${QT_ROOT}/*/${name})
        if(NOT qt_headers)
            return()
        endif()
    endif()
    set(${result} OFF PARENT_SCOPE)
endfunction()

set(headers ${SOURCES})
list(FILTER headers INCLUDE REGEX "\\.h$")
set(wrong)
foreach(source IN LISTS SOURCES)
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[^\"<]*\"([^\"]*)\"")
            if(NOT CMAKE_MATCH_1 IN_LIST headers)
                list(APPEND wrong "${source}: \"${CMAKE_MATCH_1}\"")
            endif()
        elseif(line MATCHES "^[^\"<]*<([^>]*)>")
            set(included ${CMAKE_MATCH_1})
            allowed_angle_include(${included} allowed)
            if(NOT allowed)
                list(APPEND wrong "${source}: <${included}>")
            endif()
        endif()
    endforeach()
endforeach()
if(wrong)
    # One line each, as they stand: CMake's own messages wrap long lines.
    foreach(line IN LISTS wrong)
        execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")
    endforeach()
    message(FATAL_ERROR "sources that include what is not their layer's (above)")
endif()

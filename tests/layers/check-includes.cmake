cmake_minimum_required(VERSION 3.16)
# Quoted includes are also looked up beside the including file, which the scene's include folder
# cannot hide ("QtSea.h" written in render/, "../app/platform.h"): every quoted include of a scene
# source must name one of the scene's own headers by its path from the source root.
#   cmake -DSOURCE_DIR=... -DSOURCES=<list> -P check-includes.cmake
set(headers ${SOURCES})
list(FILTER headers INCLUDE REGEX "\\.h$")
set(wrong)
foreach(source IN LISTS SOURCES)
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" included "${line}")
        if(NOT included IN_LIST headers)
            list(APPEND wrong "${source}: \"${included}\"")
        endif()
    endforeach()
endforeach()
if(wrong)
    list(JOIN wrong "\n" text)
    message(FATAL_ERROR "scene sources that include what is not the scene's:\n${text}")
endif()

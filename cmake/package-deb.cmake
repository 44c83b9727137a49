# The Debian package: `cpack -G DEB` (or the `package` target) in a Release build makes
# marivo_<version>_<arch>.deb with prefix /usr. Besides what the install rules above put in,
# it carries the desktop icons, the man page and the files Debian asks of every package
# (copyright from LICENSE, changelog). tools/make-deb makes one from a fresh build.
#
# Those extras are the component "debian", left out of a plain `cmake --install` (which keeps
# installing the three files it always did); CPack installs both.

set(MARIVO_MAINTAINER "The Marivo project <marivo@example.org>")

# The desktop entry's icon, rendered from the scene by tools/make-icon and committed.
foreach(_size IN ITEMS 16 32 48 64 128 256)
    install(FILES dist/icons/${_size}x${_size}/marivo.png
            DESTINATION share/icons/hicolor/${_size}x${_size}/apps
            COMPONENT debian EXCLUDE_FROM_ALL)
endforeach()

# Debian wants its manual pages and changelogs compressed, without a time stamp inside (-n).
find_program(MARIVO_GZIP gzip REQUIRED)
set(_man ${PROJECT_BINARY_DIR}/dist/marivo.6)
add_custom_command(OUTPUT ${_man}.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/dist/marivo.6 ${_man}
                   COMMAND ${MARIVO_GZIP} -9nf ${_man}
                   DEPENDS ${PROJECT_SOURCE_DIR}/dist/marivo.6
                   COMMENT "Compressing the man page" VERBATIM)
add_custom_target(marivo_manpage ALL DEPENDS ${_man}.gz)
install(FILES ${_man}.gz DESTINATION share/man/man6 COMPONENT debian EXCLUDE_FROM_ALL)

# The program is installed as a file, not as a target, so `cpack` (CPACK_STRIP_FILES) and
# `cmake --install --strip` strip it here, the way Debian strips executables.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment
                                --remove-section=.note
                                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/marivo\"
                        RESULT_VARIABLE _strip)
        if(NOT _strip EQUAL 0)
            message(FATAL_ERROR \"strip failed on the program\")
        endif()
    endif()")

# copyright in Debian's machine-readable format, its licence text taken from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE _license)
if(NOT _license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.+)$")
    message(FATAL_ERROR "LICENSE has no \"Copyright (c) ...\" line followed by the licence")
endif()
# Debian wants the years beside the holder; LICENSE names none. The first is the project's,
# the last the year of the build (SOURCE_DATE_EPOCH when set).
set(_first_year 2026)
string(TIMESTAMP _year "%Y" UTC)
if(_year GREATER _first_year)
    set(_year "${_first_year}-${_year}")
endif()
set(MARIVO_COPYRIGHT "${_year} ${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" _license)
string(REGEX REPLACE "\n\n" "\n.\n" _license "${_license}")
string(REGEX REPLACE "\n" "\n " _license "${_license}")
set(MARIVO_LICENSE_TEXT " ${_license}")
set(_doc ${PROJECT_BINARY_DIR}/dist/doc)
configure_file(dist/copyright.in ${_doc}/copyright @ONLY)

# Version numbers without a Debian revision make a native package, whose changelog Debian
# names changelog.gz. The date follows SOURCE_DATE_EPOCH when it is set.
set(MARIVO_VERSION ${PROJECT_VERSION})
string(TIMESTAMP MARIVO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(dist/changelog.in ${_doc}/changelog @ONLY)
execute_process(COMMAND ${MARIVO_GZIP} -9nf ${_doc}/changelog RESULT_VARIABLE _gzip)
if(NOT _gzip EQUAL 0)
    message(FATAL_ERROR "gzip ${_doc}/changelog failed")
endif()
install(FILES ${_doc}/copyright ${_doc}/changelog.gz DESTINATION share/doc/marivo
        COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_NAME marivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Marivo project")
set(CPACK_PACKAGE_CONTACT ${MARIVO_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};Marivo;ALL;/"
                                 "${PROJECT_BINARY_DIR};Marivo;debian;/")
set(CPACK_STRIP_FILES ON)
# Every folder 0755 whatever the builder's umask: dpkg makes a folder the system lacks
# (libexec/xscreensaver without the daemon) with the package's mode. CPack's staging (the
# package's ./usr/) and the install rules make their folders under the umask, so the modes are
# set in the staged tree before it is packed.
set(_folder_modes ${PROJECT_BINARY_DIR}/package-folder-modes.cmake)
file(WRITE ${_folder_modes} [=[
file(CHMOD_RECURSE "${CPACK_TEMPORARY_DIRECTORY}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
     OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
]=])
set(CPACK_PRE_BUILD_SCRIPTS ${_folder_modes})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${MARIVO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the program loads at run time without linking it: Qt's media back-end, GStreamer's
# playbin and MP3 decoder for the surf, Liberation Serif for the balloon's Times New Roman,
# Qt's Wayland platform and (Qt 5) the layer-surface shell for the saver's windows there.
set(_runtime gstreamer1.0-plugins-base gstreamer1.0-plugins-good fonts-liberation2)
if(MARIVO_QT STREQUAL "6")
    list(PREPEND _runtime qt6-wayland)
else()
    list(PREPEND _runtime libqt5multimedia5-plugins qtwayland5 layer-shell-qt)
endif()
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${_runtime}")
# The X11 daemon, or what starts the saver when a Wayland session goes idle.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver, swayidle")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3-D sea at night screensaver with a balloon, rain and surf")
set(CPACK_PACKAGE_DESCRIPTION
"Marivo shows an animated 3-D sea at night: a sea surface moved by random
circular waves, a textured hot-air balloon circling above it, rain, a
tornado of rising points and the sound of surf. It is drawn with OpenGL.

It runs as a hack of the X11 screensaver daemon (installed among the
daemon's screensavers, with its description for the daemon's settings),
full screen on every screen (also in a Wayland session, started by an idle
daemon such as swayidle), or as a preview inside another window. Its
settings dialog, also among the desktop's settings as Marivo, chooses the
objects, colours, number of waves and drops, fog and sound.")
include(CPack)

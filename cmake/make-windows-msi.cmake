# Builds Marivo's MSI from the staged package folder and the launcher with wixl (msitools):
#   cmake -DVERSION=x.y.z -DSTAGE=… -DLAUNCHER=… -DSOURCE_DIR=… -DWORK=… -DMSI=…
#         -P make-windows-msi.cmake
cmake_minimum_required(VERSION 3.16)

# Windows Installer compares the first three fields: major and minor up to 255, build up to 65535.
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" OR CMAKE_MATCH_1 GREATER 255 OR
   CMAKE_MATCH_2 GREATER 255 OR CMAKE_MATCH_3 GREATER 65535)
    message(FATAL_ERROR "MSI version '${VERSION}' is not major.minor.build "
                        "(at most 255.255.65535)")
endif()
foreach(tool wixl wixl-heat msibuild msiinfo)
    find_program(_tool_${tool} ${tool})
    if(NOT _tool_${tool})
        message(FATAL_ERROR "${tool} not found; install the packages wixl and msitools")
    endif()
endforeach()
if(NOT IS_DIRECTORY "${STAGE}" OR NOT EXISTS "${LAUNCHER}")
    message(FATAL_ERROR "the package folder ${STAGE} or the launcher ${LAUNCHER} is missing")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Every file of the package folder, as components under MarivoFolder (Program Files\Marivo).
get_filename_component(parent "${STAGE}" DIRECTORY)
get_filename_component(top "${STAGE}" NAME)
file(GLOB_RECURSE files RELATIVE "${parent}" "${STAGE}/*")
list(SORT files)
string(REPLACE ";" "\n" listing "${files}")
file(WRITE "${WORK}/files.txt" "${listing}\n")
execute_process(COMMAND "${_tool_wixl-heat}" -p "${top}/" --directory-ref MarivoFolder
                        --component-group PackageFiles --var var.PackageDir --win64
                INPUT_FILE "${WORK}/files.txt" OUTPUT_FILE "${WORK}/files.wxs"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wixl-heat failed")
endif()

# wixl reads sources by paths relative to where it runs: the launcher and the icon are copied
# beside its work, the package folder is named from there.
file(MAKE_DIRECTORY "${WORK}/launcher")
file(COPY "${LAUNCHER}" DESTINATION "${WORK}/launcher")
get_filename_component(launcher_name "${LAUNCHER}" NAME)
file(COPY "${SOURCE_DIR}/resources/Marivo.ico" DESTINATION "${WORK}")
file(RELATIVE_PATH package_dir "${WORK}" "${STAGE}")
execute_process(COMMAND "${_tool_wixl}" -a x64 -D "Version=${VERSION}" -D "PackageDir=${package_dir}"
                        -D "Launcher=launcher/${launcher_name}" -D "Icon=Marivo.ico" -D Win64=yes
                        -o Marivo.msi "${SOURCE_DIR}/dist/windows/Marivo.wxs" files.wxs
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "wixl failed")
endif()

# wixl leaves IncludeMaximum out of the Upgrade table: set it on the row that replaces older
# and equal versions (the flags are part of the row's key, so the row is written anew), so that
# a rebuilt MSI of the installed version replaces it rather than installing beside it.
set(replaced "'MARIVO_REPLACED'")
execute_process(COMMAND "${_tool_msiinfo}" export "${WORK}/Marivo.msi" Upgrade
                OUTPUT_VARIABLE table RESULT_VARIABLE status)
string(REGEX MATCH "\n(\\{[0-9A-F-]+\\})\t0\\.0\\.0\t${VERSION}\t\t256\t\tMARIVO_REPLACED" row
       "${table}")
if(NOT status EQUAL 0 OR NOT row)
    message(FATAL_ERROR "unexpected Upgrade table from wixl:\n${table}")
endif()
set(code "'${CMAKE_MATCH_1}'")
# msidbUpgradeAttributesVersionMinInclusive (256) | msidbUpgradeAttributesVersionMaxInclusive (512)
execute_process(
    COMMAND "${_tool_msibuild}" "${WORK}/Marivo.msi"
            -q "DELETE FROM `Upgrade` WHERE `ActionProperty` = ${replaced}"
            -q "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES (${code}, '0.0.0', '${VERSION}', 768, ${replaced})"
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "msibuild could not mend the Upgrade table")
endif()

file(RENAME "${WORK}/Marivo.msi" "${MSI}")
message(STATUS "Wrote ${MSI}")

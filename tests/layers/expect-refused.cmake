cmake_minimum_required(VERSION 3.16)
# Builds one probe target and succeeds only when the build is refused for the expected reason:
#   cmake -DBUILD_DIR=... -DTARGET=... -DREASON=<regex> -P expect-refused.cmake
# Exits with an error (what the probe test, marked WILL_FAIL, expects) when the build fails with
# REASON in its output; a build that succeeds, or fails for another reason, ends the script
# normally and so fails the test.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
    message("${TARGET} was built: the layers let it through")
elseif(output MATCHES "${REASON}")
    message(FATAL_ERROR "${TARGET} refused as expected: ${CMAKE_MATCH_0}")
else()
    message("${TARGET} failed for another reason than \"${REASON}\":\n${output}")
endif()

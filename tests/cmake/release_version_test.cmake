# cmake -P: the release numbers VERSION may hold, and the ones it refuses.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/release_version.cmake)

set(failures 0)
foreach(good IN ITEMS "1.0.0" "0.0.0" "1.10.0" "10.20.300" "2.0.9")
  nacrel_check_release_version("${good}" error)
  if(NOT error STREQUAL "")
    message(SEND_ERROR "refused ${good}: ${error}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
# Leading zeros (octal in C, or no literal at all), missing or extra parts,
# signs, spaces, suffixes.
foreach(bad IN ITEMS "1.08.0" "010" "010.0.0" "1.0.00" "1.0" "1" "1.0.0.0" "-1.0.0" "+1.0.0" " 1.0.0" "1.0.0 "
                     "1.0.0-rc1" "v1.0.0" "1..0" "" "1.0.x")
  nacrel_check_release_version("${bad}" error)
  if(error STREQUAL "")
    message(SEND_ERROR "accepted '${bad}'")
    math(EXPR failures "${failures} + 1")
  elseif(NOT error MATCHES "not '")
    message(SEND_ERROR "the message for '${bad}' does not quote it: ${error}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} release numbers judged wrongly")
endif()

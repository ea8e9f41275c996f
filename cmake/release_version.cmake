# The release number in VERSION: MAJOR.MINOR.PATCH, each a plain decimal number.
# A leading zero is refused: the parts become C integer literals (nacrel_version.h,
# the registration record), where "08" does not compile and "010" is eight.

# Sets <out_error> to "" when <text> is a release number, else to what is wrong.
function(nacrel_check_release_version text out_error)
  set(number "(0|[1-9][0-9]*)")
  if(text MATCHES "^${number}\\.${number}\\.${number}$")
    set(${out_error} "" PARENT_SCOPE)
  else()
    set(${out_error}
        "VERSION must hold MAJOR.MINOR.PATCH as plain decimal numbers without leading zeros (such as 1.10.0), not '${text}'"
        PARENT_SCOPE)
  endif()
endfunction()

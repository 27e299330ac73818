# Writes the machine-readable Debian copyright file from LICENSE: the
# holder from its "Copyright (c) YEAR HOLDER" line and the licence text
# after it, one space before each line and " ." for a blank one.
function(korvane_write_debian_copyright license_file output_file)
  file(READ "${license_file}" license)
  if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n(.*)$")
    message(FATAL_ERROR "${license_file} has no \"Copyright (c) YEAR HOLDER\" line")
  endif()
  set(holder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" text)
  string(REPLACE "\n" ";" lines "${text}")
  set(body "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      string(APPEND body " .\n")
    else()
      string(APPEND body " ${line}\n")
    endif()
  endforeach()
  file(WRITE "${output_file}"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: ${PROJECT_NAME}\n"
    "\n"
    "Files: *\n"
    "Copyright: ${holder}\n"
    "License: Expat\n"
    "${body}")
endfunction()

# The build's date, in seconds since 1970: SOURCE_DATE_EPOCH when set, else the date of the
# commit the sources are checked out at, else the configure time. It is written, at configure
# time, into one generated header and one generated source of its own, so only that source
# compiles again when it changes and every other file keeps its compiler-cache entry.
set(QUILLMAR_BUILD_EPOCH "")
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(QUILLMAR_BUILD_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
                    OUTPUT_VARIABLE commit_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(git_result EQUAL 0 AND commit_epoch MATCHES "^[0-9]+$")
      set(QUILLMAR_BUILD_EPOCH "${commit_epoch}")
    endif()
  endif()
endif()
if(QUILLMAR_BUILD_EPOCH STREQUAL "")
  string(TIMESTAMP QUILLMAR_BUILD_EPOCH "%s" UTC)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildEpochValue.h.in ${CMAKE_BINARY_DIR}/generated/BuildEpochValue.h @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildEpoch.cpp.in ${CMAKE_BINARY_DIR}/generated/BuildEpoch.cpp @ONLY)

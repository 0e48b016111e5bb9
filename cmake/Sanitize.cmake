# QUILLMAR_SANITIZE builds every target with AddressSanitizer and UndefinedBehaviorSanitizer.
# Undefined behaviour aborts the process (no recovery), so a test that meets it fails.
#
# QUILLMAR_FUZZ (clang only) adds libFuzzer's coverage to every target and makes the fuzz
# targets in tests/fuzz libFuzzer binaries; it implies QUILLMAR_SANITIZE. The make targets
# test-sanitize, test-sanitize-ci and fuzz all use one such build, build-asan.
#
# QUILLMAR_TSAN builds the program's code and everything that links it with ThreadSanitizer
# (gcc's), for the tests of the servers' threads (make test-thread, build-tsan). The resource
# generator stays as it is: Qt's painting threads are not instrumented.
option(QUILLMAR_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QUILLMAR_TSAN "Build the program's code and its users with ThreadSanitizer" OFF)
option(QUILLMAR_FUZZ "Build the fuzz targets with libFuzzer (needs clang)" OFF)
if(QUILLMAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUILLMAR_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(QUILLMAR_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(QUILLMAR_SANITIZE)
  # -O1, as the sanitizers' own documentation advises: every check stays, and an
  # instrumented unit compiles in about two thirds of its -O2 time (the test code stays -O0).
  add_compile_options(-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # clang 14's function-type check cannot place its data beside a coroutine's split parts
    # ("Cannot represent a difference across sections"); gcc has no such check either.
    add_compile_options(-fno-sanitize=function)
  endif()
endif()

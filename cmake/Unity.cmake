# Unity compilation: the sources of one folder are compiled together, in batches, through
# generated files that include them by their path relative to the folder given as base.
# The generated files hold no absolute path, so ccache finds its results again in another
# checkout; a batch changes only when a file of its own folder comes or goes.
#
# Window files (winTerm_*.cpp, and any file that includes the terminal window's header) are
# batched apart from the plain ones: they are the costly ones to compile and the ones that
# change together, so a change to a plain header does not recompile window code that merely
# shared a batch with its user, and a change to the window's header leaves plain batches alone.
# For the same reason the files that include the application object or its context
# (app/App.h, prefs/AppContext.h) are batched apart from the other plain files.

# quillmar_unity_sources(<out-var> <base-dir> <batch-size> <name-prefix> <sources>...)
# Sets <out-var> to the generated files. Batch size 0 puts a whole folder in one file
# (window files still apart); otherwise a folder's files of one kind are split into that many
# batches of at most <batch-size> files, of even size.
function(quillmar_unity_sources out_var base_dir batch_size prefix)
  set(groups "")
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH rel ${base_dir} ${source})
    get_filename_component(folder ${rel} DIRECTORY)
    get_filename_component(name ${rel} NAME)
    string(MAKE_C_IDENTIFIER "${folder}" group)
    if(name MATCHES "^winTerm_")
      string(APPEND group "_win")
    else()
      file(STRINGS ${source} window_include LIMIT_COUNT 1
           REGEX "^[ \t]*#[ \t]*include[ \t]+\"terminal/window/winTerm\\.h\"")
      file(STRINGS ${source} app_include LIMIT_COUNT 1
           REGEX "^[ \t]*#[ \t]*include[ \t]+\"(app/App|prefs/AppContext)\\.h\"")
      if(window_include)
        string(APPEND group "_win")
      elseif(app_include)
        string(APPEND group "_app")
      endif()
    endif()
    list(APPEND groups ${group})
    list(APPEND files_${group} ${rel})
  endforeach()
  list(REMOVE_DUPLICATES groups)

  set(generated "")
  foreach(group IN LISTS groups)
    list(SORT files_${group})
    list(LENGTH files_${group} total)
    set(batches 1)
    if(batch_size GREATER 0)
      math(EXPR batches "(${total} + ${batch_size} - 1) / ${batch_size}")
    endif()
    # File i goes to batch i * batches / total: batches differ in size by one at most.
    set(index 0)
    foreach(rel IN LISTS files_${group})
      math(EXPR batch "${index} * ${batches} / ${total}")
      string(APPEND content_${batch} "#include \"${rel}\"\n")
      math(EXPR index "${index} + 1")
    endforeach()
    math(EXPR last "${batches} - 1")
    foreach(batch RANGE ${last})
      set(file ${CMAKE_CURRENT_BINARY_DIR}/unity/${prefix}${group}_${batch}.cpp)
      file(CONFIGURE OUTPUT ${file}
           CONTENT "// Generated: one compilation for several files.\n${content_${batch}}")
      list(APPEND generated ${file})
      unset(content_${batch})
    endforeach()
  endforeach()
  set(${out_var} ${generated} PARENT_SCOPE)
endfunction()

# quillmar_header_check(<target> <base-dir> <headers>...)
# An object library with one compilation per header that includes it alone (twice, to
# check its guard): a header that leans on what its includer happened to include first
# fails to build. It is left out of the default build; `make test` builds it.
# Where the build's compiler is gcc and clang is installed, clang compiles these units
# (cmake/header-check-cxx): each is mostly the parsing of Qt's headers, which clang does in
# about 60% of gcc's processor time, and clang maps its precompiled header lazily where gcc
# loads the whole of it (tens of MB) into every unit.
function(quillmar_header_check target base_dir)
  set(generated "")
  foreach(header IN LISTS ARGN)
    file(RELATIVE_PATH rel ${base_dir} ${header})
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/header_check/${id}.cpp)
    file(CONFIGURE OUTPUT ${file} CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n")
    list(APPEND generated ${file})
  endforeach()
  add_library(${target} OBJECT EXCLUDE_FROM_ALL ${generated})
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_compile_options(${target} PRIVATE -O0 -g0)
  target_precompile_headers(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/pch/std.h)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    find_program(QUILLMAR_CLANGXX NAMES clang++ clang++-14)
    if(QUILLMAR_CLANGXX)
      set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
        "${CMAKE_SOURCE_DIR}/cmake/header-check-cxx;${QUILLMAR_CLANGXX};${CMAKE_CXX_COMPILER_LAUNCHER};--")
    endif()
  endif()
endfunction()

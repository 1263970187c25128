# Compile options that several folders of the build share, each stated here
# once.  Included by the top-level CMakeLists.txt; not installed.

# The instruction-set levels: one source per level, named NAME_sse2.cpp,
# NAME_avx2.cpp, NAME_avx512.cpp, is compiled for its own level only, and the
# code picks one per call from what the CPU reports.  SSE2 is the x86-64
# baseline and needs no option.  No -mfma: every multiply and add stays
# separate (-ffp-contract=off covers AVX-512's own).
set(mexconv_isa_options_avx2 -mavx2)
set(mexconv_isa_options_avx512 -mavx512f -mavx512vl)

# mexconv_isa_sources(SOURCES... [OPTIONS ...]): gives each source OPTIONS
# and then the options of the level its name ends in.  Source properties
# belong to the folder that sets them: every folder that compiles such a
# source calls this itself.
function(mexconv_isa_sources)
  cmake_parse_arguments(I "" "" "OPTIONS" ${ARGN})
  foreach(source IN LISTS I_UNPARSED_ARGUMENTS)
    set(options ${I_OPTIONS})
    if(source MATCHES "_(avx2|avx512)\\.cpp$")
      list(APPEND options ${mexconv_isa_options_${CMAKE_MATCH_1}})
    endif()
    if(options)
      set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
endfunction()

# Code that goes into a module, which may import nothing beyond a fixed list
# of libraries, is built free of library calls: no exceptions or RTTI
# (nothing unwinds, so libgcc_s is never needed), no guarded statics, no
# stack protector or fortified calls, no loops turned into memset/memcpy
# calls.  mexconv_no_library_calls_cxx holds the options for C++ alone.
set(mexconv_no_library_calls_cxx -fno-exceptions -fno-rtti -fno-threadsafe-statics)
set(mexconv_no_library_calls -fno-stack-protector -U_FORTIFY_SOURCE)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND mexconv_no_library_calls -fno-tree-loop-distribute-patterns)
else()
  list(APPEND mexconv_no_library_calls -fno-builtin-memset -fno-builtin-memcpy)
endif()

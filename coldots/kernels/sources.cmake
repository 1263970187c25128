# The colDots kernel sources and their compile options, shared by the object
# library of this folder (tests, benchmarks) and by the x86-64 module, which
# compiles them itself with its own options. include() this file, then call
# coldots_kernel_source_options() in the directory that compiles them: source
# properties belong to the directory that sets them.
#
# The code goes into a module that may import nothing beyond a fixed list, so
# it is built free of library calls: no exceptions or RTTI, no stack
# protector or fortified calls, no loops turned into memcpy/memset. Every
# source keeps multiplies and adds apart (-ffp-contract=off), also where its
# instruction set has fused multiply-add (AVX-512F implies FMA).
set(coldots_kernel_dir ${CMAKE_CURRENT_LIST_DIR})
set(coldots_kernel_sources
  ${coldots_kernel_dir}/coldots_dispatch.cpp
  ${coldots_kernel_dir}/coldots_reference.cpp
  ${coldots_kernel_dir}/coldots_sse2.cpp
  ${coldots_kernel_dir}/coldots_avx2.cpp
  ${coldots_kernel_dir}/coldots_avx512.cpp)

function(coldots_kernel_source_options)
  set(common -O3 -ffp-contract=off -fno-exceptions -fno-rtti -fno-builtin
      -fno-stack-protector -U_FORTIFY_SOURCE)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND common -fno-tree-loop-distribute-patterns)
  endif()
  foreach(source ${coldots_kernel_sources})
    set(options ${common})
    if(source MATCHES "_avx2\\.cpp$")
      list(APPEND options -mavx2)
    elseif(source MATCHES "_avx512\\.cpp$")
      list(APPEND options -mavx512f -mavx512vl)
    endif()
    set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS "${options}")
  endforeach()
endfunction()

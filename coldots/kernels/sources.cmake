# The colDots kernel sources and their compile options, shared by the object
# library of this folder (tests, benchmarks) and by the x86-64 module, which
# compiles them itself with its own options. include() this file, then call
# coldots_kernel_source_options() in the directory that compiles them: source
# properties belong to the directory that sets them.
#
# The code goes into a module, so it is built free of library calls, and
# with no builtin at all. Every source keeps multiplies and adds apart
# (-ffp-contract=off), also where its instruction set has fused multiply-add
# (AVX-512F implies FMA).
set(coldots_kernel_dir ${CMAKE_CURRENT_LIST_DIR})
set(coldots_kernel_sources
  ${coldots_kernel_dir}/coldots_dispatch.cpp
  ${coldots_kernel_dir}/coldots_reference.cpp
  ${coldots_kernel_dir}/coldots_sse2.cpp
  ${coldots_kernel_dir}/coldots_avx2.cpp
  ${coldots_kernel_dir}/coldots_avx512.cpp)

function(coldots_kernel_source_options)
  mexconv_isa_sources(${coldots_kernel_sources} OPTIONS -O3 -ffp-contract=off
    ${mexconv_no_library_calls_cxx} ${mexconv_no_library_calls} -fno-builtin)
endfunction()

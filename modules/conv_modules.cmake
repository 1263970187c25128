# The convReduce and convExpand modules: the convolution library called from
# MATLAB and Octave.  Included by modules/CMakeLists.txt after the three module
# files, with its names (mexconv_module, the library's sources, the needed
# libraries) in scope.
#
# Each is built like colDots.mexa64 (x86-64, the version script mex.map,
# mexFunction and mexVersion exported at MEX) from its gateway, the shared
# argument checks and the whole library, the circular variants included.
# The usage text a gateway prints is compiled from the help block of its .m
# file (help_text.sh); octave_folders.cmake lays the .m file out beside the
# module.
set(conv_help_dir ${CMAKE_CURRENT_BINARY_DIR}/help)
# The tests compile the gateways too: they find the usage headers here,
# made by the target conv_help_headers.
set(MEXCONV_CONV_HELP_DIR ${conv_help_dir} CACHE INTERNAL "usage headers of convReduce and convExpand")
set(conv_help_headers)

foreach(name convReduce convExpand)
  set(help_m ${matlab_dir}/${name}.m)
  set(help_h ${conv_help_dir}/${name}_help.h)
  add_custom_command(OUTPUT ${help_h}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${conv_help_dir}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/help_text.sh ${help_m} ${help_h} ${name}_usage
    DEPENDS ${help_m} ${CMAKE_CURRENT_SOURCE_DIR}/help_text.sh
    VERBATIM)
  list(APPEND conv_help_headers ${help_h})

  mexconv_module(${name}_mexa64 ${name}.mexa64 64
    ${gateway_dir}/${name}.cpp
    ${gateway_dir}/conv_args.cpp
    ${gateway_dir}/conv_arrays.cpp
    ${gateway_dir}/conv_pad.cpp
    ${gateway_dir}/conv_padded.cpp
    ${gateway_dir}/interrupt_none.cpp
    ${library_dir}/wrap.cpp
    ${core_sources}
    ${library_dir}/edges.cpp
    ${mexversion_source}
    ${help_h}
    NEEDED ${needed_x86_64})
  target_include_directories(${name}_mexa64 PRIVATE ${gateway_dir} ${conv_help_dir})
  target_link_libraries(${name}_mexa64 PRIVATE convolve_gateway_entries)
  # MATLAB and Octave's MEX layer raise their own error when they cannot
  # create an array: the gateway tries the memory first (conv_arrays.cpp).
  target_compile_definitions(${name}_mexa64 PRIVATE MEXCONV_HOST_RAISES_ON_CREATE=1)
endforeach()

add_custom_target(conv_help_headers DEPENDS ${conv_help_headers})

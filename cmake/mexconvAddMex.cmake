# mexconv_add_mex(NAME [SOURCES] source... [LIBRARIES lib...])
#
# Builds the gateway sources into the MEX module NAME.mexa64 (x86-64), the
# way the project's own modules are built:
#   - linked with the version script MEXCONV_MEX_MAP: mexFunction and
#     mexVersion are exported at the version node MEX, every other symbol,
#     the library's functions included, stays local;
#   - mexVersion comes from MEXCONV_MEXVERSION_SOURCE, compiled into the
#     module ("MATLAB R14 native");
#   - libmx.so, libmex.so and libmat.so are recorded as needed, first and in
#     that order, whether the gateway calls them or not; the host has them
#     loaded, so the module carries no run path;
#   - every symbol the module imports must be resolved at link time (-z defs).
# The module links mexconv::convolve and LIBRARIES.
#
# Unlike the project's own modules, a user's module keeps the compiler's
# start files and code generation: a C++ gateway may have static objects,
# exceptions and run-time type information, which need them.
#
# Needs the variables and imported targets that mexconvConfig.cmake defines.

function(mexconv_add_mex name)
  cmake_parse_arguments(PARSE_ARGV 1 MEX "" "" "SOURCES;LIBRARIES")
  set(sources ${MEX_SOURCES} ${MEX_UNPARSED_ARGUMENTS})
  if(NOT sources)
    message(FATAL_ERROR "mexconv_add_mex(${name}): no gateway sources given")
  endif()

  # mexversion is C that is also valid C++: a project without C compiles it
  # as C++ (mex.h gives mexVersion C linkage either way).
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if(NOT "C" IN_LIST languages)
    set_source_files_properties(${MEXCONV_MEXVERSION_SOURCE} PROPERTIES LANGUAGE CXX)
  endif()

  add_library(${name} MODULE ${sources} ${MEXCONV_MEXVERSION_SOURCE})
  # The platform libraries first and under --no-as-needed, so that they are
  # recorded as needed even when the gateway calls none of them.
  target_link_libraries(${name} PRIVATE
    -Wl,--no-as-needed mexconv::mx mexconv::mex mexconv::mat -Wl,--as-needed
    mexconv::convolve ${MEX_LIBRARIES})
  target_link_options(${name} PRIVATE
    # GNU ld names the base version definition after the output file.
    -fuse-ld=bfd
    -Wl,--version-script=${MEXCONV_MEX_MAP}
    -Wl,-z,defs)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    SUFFIX ".mexa64"
    SKIP_BUILD_RPATH ON
    LINK_DEPENDS ${MEXCONV_MEX_MAP})
endfunction()

# The pyramid functions gaussianPyramid, laplacianPyramid and
# laplacianCollapse: plain .m files built on convReduce and convExpand, with
# their shared helpers in a private/ folder (visible to them alone).  They are
# laid out beside the modules they call, in every place the modules are:
#   modules/gaussianPyramid.m ...     modules/private/pyramidOptions.m ...
#   octave/gaussianPyramid.m ...      octave/private/pyramidOptions.m ...
#   octave-mex/gaussianPyramid.m ...  octave-mex/private/pyramidOptions.m ...
# and packaging/ installs them beside the installed modules.
set(pyramid_functions gaussianPyramid.m laplacianPyramid.m laplacianCollapse.m)
set(pyramid_helpers describeValue.m gaussianLevels.m pyramidError.m pyramidExpand.m pyramidFailure.m
                    pyramidFit.m pyramidImage.m pyramidKernel.m pyramidOptions.m pyramidReduce.m
                    pyramidSizes.m)
set(MEXCONV_PYRAMID_FUNCTIONS ${pyramid_functions} CACHE INTERNAL "the pyramid .m files in matlab/")
set(MEXCONV_PYRAMID_HELPERS ${pyramid_helpers} CACHE INTERNAL "their helpers in matlab/private/")

set(pyramid_relative ${pyramid_functions})
foreach(helper IN LISTS pyramid_helpers)
  list(APPEND pyramid_relative private/${helper})
endforeach()
set(pyramid_staged)
foreach(relative IN LISTS pyramid_relative)
  foreach(folder ${module_dir} ${CMAKE_BINARY_DIR}/octave ${CMAKE_BINARY_DIR}/octave-mex)
    get_filename_component(staged_dir ${folder}/${relative} DIRECTORY)
    add_custom_command(OUTPUT ${folder}/${relative}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${staged_dir}
      COMMAND ${CMAKE_COMMAND} -E copy ${matlab_dir}/${relative} ${folder}/${relative}
      DEPENDS ${matlab_dir}/${relative}
      VERBATIM)
    list(APPEND pyramid_staged ${folder}/${relative})
  endforeach()
endforeach()
add_custom_target(pyramid_functions ALL DEPENDS ${pyramid_staged})
